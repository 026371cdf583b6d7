// SPDX-License-Identifier: MIT
// The scheduler's main paths against the emulated recorder: what lands on the recorder's disk
// and on the PC, what the progress window counts, and what the user is told at the end.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>

#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "ShellHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/paths/PathHelpers.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/TransferProgressDlg.h"
#include "app/windows/WaitWnd.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "link/ListingFormat.h"
#include "pcpane/PcListView.h"
#include "tests/support/RunProcess.h"

namespace kemo::app::test {
namespace {

using Names = std::vector<std::string>;
using SchedulerTest = ShellTest;

// Follows an SD card format from the wait window to the success box, then checks the disk and the
// rebuilt tree and list. The old content includes a folder with a file in it, so a format that
// removed only top-level files would be noticed.
TEST_F(SchedulerTest, SdCardFormatLeavesExactlyTheThreeDefaultFolders) {
    WriteBytes(AreaD() / "old.wav", "old recording");
    WriteBytes(AreaD() / "OLD" / "inner.mp3", "old song");
    ASSERT_NO_FATAL_FAILURE(Start(RecorderMode::Emulated));

    Frame().StartFormat(1, QStringLiteral("SDCard"));
    // ASSERT and not EXPECT, because the next line dereferences the window.
    ASSERT_TRUE(Frame().m_pWaitWnd);
    EXPECT_EQ(Frame().m_pWaitWnd->WaitKind(), CWaitWnd::Format);
    // The flag is an int, 0 while an operation runs and 1 when idle. The command's enabled state
    // has to follow it, so that a second format cannot be asked for during the first.
    EXPECT_EQ(Frame().m_bIdle, 0);
    EXPECT_FALSE(App().Router().StateOf(cmd::kInitSdCard).enabled) << "busy while formatting";

    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(EntryNames(AreaD()), (Names{"MP3", "VIDEO", "VOICE"}));
    for (const char* folder : {"MP3", "VIDEO", "VOICE"}) {
        EXPECT_TRUE(fs::is_directory(AreaD() / folder)) << folder;
        EXPECT_TRUE(EntryNames(AreaD() / folder).empty()) << folder;
    }
    EXPECT_EQ(Boxes(), (std::vector<Box>{{CaptionOf("IDS_SD_MEMORY_FORMAT"),
                                          TextOf("IDS_MSG_FORMATSUCCESS"), BoxIcon::Information}}));
    EXPECT_FALSE(TimerRanBehindABox());
    EXPECT_EQ(Frame().m_bIdle, 1);
    EXPECT_FALSE(Frame().m_pWaitWnd);
    EXPECT_TRUE(App().Router().StateOf(cmd::kInitSdCard).enabled);
    const CDeviceTreeCtrl* tree = Frame().DeviceTreeView()->Tree();
    ASSERT_NE(tree->CurrentNode(), nullptr);
    EXPECT_EQ(tree->CurrentNode(), tree->FindNodeByPath(QStringLiteral("D:\\")))
        << "the rebuilt tree selects the SD card";
    EXPECT_EQ(Frame().DeviceListView()->ShownNames(),
              (std::vector<QString>{QStringLiteral("MP3"), QStringLiteral("VIDEO"),
                                    QStringLiteral("VOICE")}));
}

TEST_F(SchedulerTest, FolderTheRecorderRefusesIsSkippedAndTheDownloadsStillRun) {
    // A plain file named B occupies the name, so the recorder refuses to make the folder D:\B.
    WriteBytes(AreaD() / "B", "a file in the way");
    const std::string one = PatternBytes(70'000, 1);
    const std::string two = PatternBytes(5'000, 2);
    WriteBytes(Pc("one.bin"), one);
    WriteBytes(Pc("two.bin"), two);
    ASSERT_NO_FATAL_FAILURE(Start());

    // The refused folder is queued between two good ones. C existing afterwards shows that the
    // folder stage goes on past the refusal, and the two downloads show that the next stage still
    // runs.
    for (const char* folder : {"D:\\A", "D:\\B", "D:\\C"}) {
        ASSERT_TRUE(Frame().QueueFolder(QLatin1String(folder)));
    }
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("one.bin"), QStringLiteral("D:\\A\\one.bin"), one.size()));
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("two.bin"), QStringLiteral("D:\\C\\two.bin"), two.size()));
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(RunScheduler());

    EXPECT_EQ(EntryNames(AreaD()), (Names{"A", "B", "C"}));
    // The file in the way must be left as it was, neither replaced by a folder nor emptied.
    EXPECT_EQ(ReadBytes(AreaD() / "B"), "a file in the way");
    EXPECT_TRUE(HoldsBytes(AreaD() / "A" / "one.bin", one));
    EXPECT_TRUE(HoldsBytes(AreaD() / "C" / "two.bin", two));
    EXPECT_TRUE(Boxes().empty()) << "a skipped folder is not reported";
    EXPECT_EQ(Frame().m_bIdle, 1);
    EXPECT_EQ(Frame().FolderCount(), 0);
    EXPECT_EQ(Frame().TransferCount(), 0);
}

// One sample of the progress window, taken by the callback while the window is open. The progress
// value runs in thousandths, so 455 stands for 45.5 percent; file is the zero-based index of the
// current transfer.
struct Figures {
    QString percentLine;
    int perMille = 0;
    int file = 0;
};

// Samples the progress window during a batch of 100,000, 101,000 and 102,000 bytes, 303,000 in
// all, then checks the samples after the run. The different sizes and patterns make a mix-up
// between files visible.
TEST_F(SchedulerTest, DownloadBatchShowsGrowingFiguresFromTheSecondStep) {
    std::vector<std::string> contents;
    for (unsigned i = 0; i < 3; ++i) {
        contents.push_back(PatternBytes(100'000 + i * 1'000, 10 + i));
        WriteBytes(Pc("f" + std::to_string(i) + ".bin"), contents.back());
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    for (unsigned i = 0; i < 3; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        ASSERT_TRUE(Frame().QueueTransfer(PcPath(name), QString::fromStdString("D:\\" + name),
                                          contents[i].size()));
    }
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(Frame().m_pProgressDlg) << "no folders to make: the downloads start at once";
    // A Qt timer with interval 0 fires each time the event loop has no other events waiting, so
    // the transfer runs without pauses while the window can still repaint and take clicks.
    EXPECT_EQ(Frame().TimerInterval(), 0) << "the event loop calls the transfer again at once";

    std::vector<Figures> seen;
    ASSERT_TRUE(RunScheduler([&] {
        // The pointer is tested on each call because the window closes at the end of the batch,
        // and the callback may run once more after that.
        if (const CTransferProgressDlg* dialog = Frame().m_pProgressDlg) {
            seen.push_back(
                {dialog->PercentLine(), dialog->ProgressValue(), Frame().m_nTransferIndex});
        }
    }));

    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_TRUE(HoldsBytes(AreaD() / ("f" + std::to_string(i) + ".bin"), contents[i])) << i;
    }
    // Guards the code below, which reads front() and back() and needs enough samples to judge
    // growth.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen.front().percentLine, QString()) << "the first step only latches the total";
    EXPECT_EQ(seen.front().perMille, 0);
    // The read-out is renewed at its own pace, so the latched state may be seen a while longer.
    std::size_t first = 1;
    // Skips the samples with an empty line and checks that their bar is still at 0. Testing the
    // index first keeps the loop inside the vector even if no sample ever shows a figure.
    while (first < seen.size() && seen[first].percentLine.isEmpty()) {
        EXPECT_EQ(seen[first].perMille, 0);
        ++first;
    }
    std::set<int> shown;
    // The pattern is anchored at both ends, so the line has to consist of the number and the text
    // alone.
    const QRegularExpression line(QStringLiteral("^(\\d+) % ETC/IDS_NOW_PROCESSING$"));
    int previous = 0;
    for (std::size_t i = first; i < seen.size(); ++i) {
        const QRegularExpressionMatch match = line.match(seen[i].percentLine);
        ASSERT_TRUE(match.hasMatch()) << seen[i].percentLine.toStdString();
        const int percent = match.captured(1).toInt();
        // The expected percentage is the thousandths divided by ten and rounded down, except that
        // 99 is shown as 100. So 455 gives 45, 989 gives 98, and 990 to 999 give 100.
        const int expected = seen[i].perMille / 10 == 99 ? 100 : seen[i].perMille / 10;
        EXPECT_EQ(percent, expected) << "step " << i;
        // Progress is counted over the whole batch and not per file, so it must not fall back when
        // the next file begins.
        EXPECT_GE(seen[i].perMille, previous) << "step " << i;
        previous = seen[i].perMille;
        shown.insert(percent);
    }
    EXPECT_GE(shown.size(), 2u) << "the figures grow while the batch runs";
    // The first two files make up 201,000 of 303,000 bytes, about 663 thousandths. The first file
    // alone reaches about 330, so a value above 600 cannot come from a batch that stopped there.
    EXPECT_GT(previous, 600) << "the figures reach the last file";
    EXPECT_EQ(seen.back().file, 2);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Frame().m_pProgressDlg);
    EXPECT_EQ(Frame().m_bIdle, 1);
}

TEST_F(SchedulerTest, AFinishedDownloadShowsTheRoomItTookInTheStateWindow) {
    // Exactly 3 MiB, 3,145,728 bytes, which the state window shows as 3.0 MB because it counts
    // 1,024 to the unit.
    const std::string content = PatternBytes(3 * 1024 * 1024, 7);
    WriteBytes(Pc("take.bin"), content);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The starting value is asserted first; otherwise the 3.0 MB at the end could include
    // something that was there before.
    ASSERT_EQ(Frame().StatePaneText(2), QStringLiteral("STATE WINDOW/IDS_USED_SPACE 0 byte"));
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("take.bin"), QStringLiteral("C:\\take.bin"), content.size()));
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(RunScheduler());

    EXPECT_TRUE(HoldsBytes(AreaC() / "take.bin", content));
    // The three panes have to agree: 256.0 in all less 3.0 used leaves 253.0 free.
    EXPECT_EQ(Frame().StatePaneText(1), QStringLiteral("STATE WINDOW/IDS_ENTIRE_SPACE 256.0 MB"));
    EXPECT_EQ(Frame().StatePaneText(2), QStringLiteral("STATE WINDOW/IDS_USED_SPACE 3.0 MB"));
    EXPECT_EQ(Frame().StatePaneText(3), QStringLiteral("STATE WINDOW/IDS_FREE_SPACE 253.0 MB"));
}

TEST_F(SchedulerTest, CancelLetsTheCurrentFileFinishAndSendsNoMore) {
    std::vector<std::string> contents;
    for (unsigned i = 0; i < 3; ++i) {
        contents.push_back(PatternBytes(100'000, 20 + i));
        WriteBytes(Pc("c" + std::to_string(i) + ".bin"), contents.back());
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    // The user has selected the three files in the PC list: only then may the batch be cancelled.
    App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
    // Selects each file in the PC list and queues it in the same pass. The count of 3 checked
    // below shows that SelectByName() adds to the selection instead of replacing it.
    for (unsigned i = 0; i < 3; ++i) {
        const std::string name = "c" + std::to_string(i) + ".bin";
        Frame().PcListView()->SelectByName(QString::fromStdString(name));
        ASSERT_TRUE(Frame().QueueTransfer(PcPath(name), QString::fromStdString("D:\\" + name),
                                          contents[i].size()));
    }
    ASSERT_EQ(Frame().PcListView()->SelectedCount(), 3);
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(Frame().m_pProgressDlg);
    ASSERT_TRUE(Frame().m_pProgressDlg->CancelEnabled());

    bool cancelled = false;
    bool openAfterCancel = false;
    ASSERT_TRUE(RunScheduler([&] {
        // Index 1 is the second file, so the first is complete and the third has not begun. The
        // flag limits the click to one step, since the callback runs again while the same file is
        // in progress.
        if (!cancelled && Frame().m_nTransferIndex == 1 && Frame().m_pProgressDlg) {
            auto* buttons = Frame().m_pProgressDlg->findChild<QDialogButtonBox*>();
            // Inside the lambda an ASSERT leaves the lambda and not the test. The check of
            // cancelled after the run catches the case where the click did not happen.
            ASSERT_NE(buttons, nullptr);
            buttons->button(QDialogButtonBox::Cancel)->click();
            cancelled = true;
            // The click may change the window's state, so the pointer is tested again before it is
            // used. The result is stored and judged after the run.
            openAfterCancel = Frame().m_pProgressDlg && Frame().m_pProgressDlg->CancelRequested();
        }
    }));
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(openAfterCancel) << "the window stays until the current file is done";
    // c0 was done, c1 was in progress and c2 was waiting. The cancel therefore takes effect
    // between files, and no partial file is left on the recorder.
    EXPECT_EQ(EntryNames(AreaD()), (Names{"c0.bin", "c1.bin"}));
    EXPECT_TRUE(HoldsBytes(AreaD() / "c1.bin", contents[1])) << "the file in progress completes";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Frame().m_pProgressDlg);
    EXPECT_EQ(Frame().m_bIdle, 1);
    EXPECT_EQ(Frame().TransferCount(), 0);
}

// Nothing is selected in the PC list here, and cancelling is offered all the same, unlike in the
// batch above, which selects its files first.
TEST_F(SchedulerTest, SingleFileDownloadCanBeCancelledAndItsFileStillCompletes) {
    const std::string content = PatternBytes(100'000, 25);
    WriteBytes(Pc("only.bin"), content);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("only.bin"), QStringLiteral("D:\\only.bin"), content.size()));
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(Frame().m_pProgressDlg);
    EXPECT_TRUE(Frame().m_pProgressDlg->CancelEnabled());
    // reject() is the virtual function that Qt calls for the Escape key, so this takes the
    // keyboard's path instead of the button's. A plain QDialog would close here; this window has
    // to stay and note the request.
    static_cast<QDialog*>(Frame().m_pProgressDlg.data())->reject();  // Escape
    EXPECT_TRUE(Frame().m_pProgressDlg->CancelRequested());
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(HoldsBytes(AreaD() / "only.bin", content)) << "the file in progress completes";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Frame().m_bIdle, 1);
}

// Cancels directly after StartUpload(), before RunScheduler() is called. The first file already
// counts as in progress at that point, so it still arrives whole and the second is not fetched.
TEST_F(SchedulerTest, CancelledUploadBatchBringsOnlyTheFileInProgress) {
    const std::string first = PatternBytes(100'000, 26);
    WriteBytes(AreaD() / "VOICE" / "first.wav", first);
    WriteBytes(AreaD() / "VOICE" / "second.wav", PatternBytes(100'000, 27));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Frame().QueueTransfer(PcPath("first.wav"), QStringLiteral("D:\\VOICE\\first.wav"),
                                      first.size()));
    ASSERT_TRUE(Frame().QueueTransfer(PcPath("second.wav"), QStringLiteral("D:\\VOICE\\second.wav"),
                                      100'000));
    Frame().StartUpload();
    ASSERT_TRUE(Frame().m_pProgressDlg);
    ASSERT_TRUE(Frame().m_pProgressDlg->CancelEnabled());
    Frame()
        .m_pProgressDlg->findChild<QDialogButtonBox*>()
        ->button(QDialogButtonBox::Cancel)
        ->click();
    ASSERT_TRUE(RunScheduler());

    EXPECT_TRUE(HoldsBytes(Pc("first.wav"), first));
    // The exact list also shows that no empty or partial second.wav was left in the PC folder.
    EXPECT_EQ(EntryNames(Root() / "pc"), (Names{"first.wav"}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Frame().TransferCount(), 0);
}

// Runs the command line tool as a separate process while the frame is in the middle of a download,
// to show that the recorder is held by one program at a time.
TEST_F(SchedulerTest, AnotherProgramIsRefusedTheRecorderWhileADownloadRuns) {
    const std::string content = PatternBytes(100'000, 26);
    WriteBytes(Pc("only.bin"), content);
    WriteBytes(Pc("other.bin"), PatternBytes(50'000, 27));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("only.bin"), QStringLiteral("D:\\only.bin"), content.size()));
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);

    std::optional<kemo::test::ProcessRun> other;
    ASSERT_TRUE(RunScheduler([&] {
        // The optional stays empty until the tool has run, so the tool is started once, at the
        // first step, when the download is still under way.
        if (!other) {
            // The tool works on the same emulated recorder folder and aims at the very name being
            // downloaded. Had it been let in, D:\only.bin would be disturbed, which the content
            // check at the end would notice.
            other = kemo::test::RunProcess({KEMO_TEST_KEMOCTL, "--emulated",
                                            (Root() / "recorder").string(), "put",
                                            Pc("other.bin").string(), "D:\\only.bin"});
        }
    }));
    ASSERT_TRUE(other);
    // The status and the complete error text are compared, so a tool that failed for another
    // reason, such as a wrong path, does not pass as a refusal.
    EXPECT_EQ(other->status, 1);
    EXPECT_EQ(other->err,
              "kemoctl: put: no recorder attached that can be used: the recorder is in use by "
              "another program\n");
    EXPECT_TRUE(HoldsBytes(AreaD() / "only.bin", content));
}

// The sizes matter: files this small each arrive in a single step, which the exact list of
// progress values below depends on. Larger files would add samples.
TEST_F(SchedulerTest, UploadBatchBringsTheFilesToThePcByteForByte) {
    const std::string first = PatternBytes(1'000, 30);
    const std::string second = PatternBytes(2'000, 31);
    WriteBytes(AreaD() / "VOICE" / "first.wav", first);
    WriteBytes(AreaD() / "VOICE" / "second.wav", second);
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("first.wav"), QStringLiteral("D:\\VOICE\\first.wav"), 1'000));
    ASSERT_TRUE(Frame().QueueTransfer(PcPath("second.wav"), QStringLiteral("D:\\VOICE\\second.wav"),
                                      2'000));
    // The total grows as files are queued, 1,000 + 2,000, and is complete before the upload
    // starts.
    EXPECT_EQ(Frame().m_nTransferTotal, 3'000u);
    Frame().StartUpload();
    std::vector<int> perMille;
    ASSERT_TRUE(RunScheduler([&] {
        if (const CTransferProgressDlg* dialog = Frame().m_pProgressDlg) {
            perMille.push_back(dialog->ProgressValue());
        }
    }));

    // Each file comes in one step: the first step latches the 3,000-byte total and shows
    // nothing, the second ends the batch and closes the window.
    EXPECT_EQ(perMille, std::vector<int>{0});
    EXPECT_TRUE(HoldsBytes(Pc("first.wav"), first));
    EXPECT_TRUE(HoldsBytes(Pc("second.wav"), second));
    EXPECT_EQ(EntryNames(Root() / "pc"), (Names{"first.wav", "second.wav"}))
        << "nothing half-written is left beside them";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Frame().m_bIdle, 1);
    // The PC side shows the folder that received the files.
    EXPECT_EQ(App().Document()->GetPcPath(), QString::fromStdString((Root() / "pc").string()));
    const std::vector<QString> shown = Frame().PcListView()->ShownNames();
    // The listing has to be read again after the last file. second.wav is the one looked for
    // because a list refreshed too early would lack it.
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("second.wav")), shown.end());
}

// The queue mixes a folder and a file. OLD holds a subfolder with a file of its own, so the
// removal has to reach all levels; kept.txt is not queued and shows that nothing beyond the queue
// is touched.
TEST_F(SchedulerTest, DeleteQueueRemovesFoldersWithTheirContentsAndFiles) {
    WriteBytes(AreaD() / "OLD" / "a.wav", "a");
    WriteBytes(AreaD() / "OLD" / "DEEP" / "b.wav", "b");
    WriteBytes(AreaD() / "gone.txt", "gone");
    WriteBytes(AreaD() / "kept.txt", "kept");
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_TRUE(Frame().QueueDelete(QStringLiteral("D:\\OLD"), true));
    ASSERT_TRUE(Frame().QueueDelete(QStringLiteral("D:\\gone.txt"), false));
    Frame().StartDelete(origin::kFileList);
    ASSERT_TRUE(RunScheduler());

    EXPECT_EQ(EntryNames(AreaD()), (Names{"kept.txt"}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Frame().DeleteCount(), 0) << "the queue is emptied when its window closes";
    EXPECT_EQ(Frame().m_bIdle, 1);
}

// The rows build on each other: the second renames the folder that holds the file renamed by the
// first, so their order must stay. The old name is passed as a full recorder path, the new one as
// a bare name.
TEST_F(SchedulerTest, RenameRenamesOnTheRecorderWithoutMakingTheFrameBusy) {
    WriteBytes(AreaD() / "VOICE" / "old.wav", "the recording");
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* oldPath;
        const char* newName;
        int origin;
        fs::path expected;
    } rows[] = {
        {"D:\\VOICE\\old.wav", "new.wav", 0, AreaD() / "VOICE" / "new.wav"},
        {"D:\\VOICE", "NOTES", 1, AreaD() / "NOTES" / "new.wav"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(
            Frame().StartRename(QLatin1String(row.oldPath), QLatin1String(row.newName), row.origin))
            << row.oldPath;
        // A rename is polled at an interval of 20 milliseconds, unlike a transfer, whose timer has
        // interval 0. There is no data to move, just an answer to wait for.
        EXPECT_EQ(Frame().TimerInterval(), 20);
        EXPECT_EQ(Frame().m_bIdle, 1) << "a rename runs without the busy flag";
        ASSERT_TRUE(RunScheduler()) << row.oldPath;
        // Reading the content at the new place shows that the same file was moved. After the
        // second row this also covers the folder's contents.
        EXPECT_EQ(ReadBytes(row.expected), "the recording") << row.oldPath;
    }
    // VOICE must be gone; a rename done as a copy would leave both folders.
    EXPECT_EQ(EntryNames(AreaD()), (Names{"NOTES"}));
    EXPECT_EQ(EntryNames(AreaD() / "NOTES"), (Names{"new.wav"}));
    EXPECT_TRUE(Boxes().empty());
}

// A single StartFormat(0, ...) has to carry the whole chain: format C:, make the folders, copy the
// files, then report success. junk.txt proves the format, and font.bin in a subfolder proves that
// folders are made before the files that go into them.
TEST_F(SchedulerTest, SystemInstallationFormatsAndCopiesTheSystemFolder) {
    const ScopedSystemFolder system;
    const std::string boot = PatternBytes(40'000, 40);
    const std::string font = PatternBytes(3'000, 41);
    WriteBytes(system.Path() / "boot.bin", boot);
    WriteBytes(system.Path() / "FONTS" / "font.bin", font);
    WriteBytes(AreaC() / "junk.txt", "left over");
    ASSERT_NO_FATAL_FAILURE(Start());

    Frame().StartFormat(0, QStringLiteral("System"));
    ASSERT_TRUE(RunScheduler());

    EXPECT_EQ(EntryNames(AreaC()), (Names{"system"}));
    // The expected names are in byte order, where capitals come before small letters, hence FONTS
    // before boot.bin.
    EXPECT_EQ(EntryNames(AreaC() / "system"), (Names{"FONTS", "boot.bin"}));
    EXPECT_TRUE(HoldsBytes(AreaC() / "system" / "boot.bin", boot));
    EXPECT_TRUE(HoldsBytes(AreaC() / "system" / "FONTS" / "font.bin", font));
    EXPECT_EQ(Boxes(),
              (std::vector<Box>{{CaptionOf("IDS_FACTORY_DEFAULT"),
                                 TextOf("IDS_MSG_SYSTEMINIT_SUCCESS"), BoxIcon::Information}}));
    EXPECT_FALSE(TimerRanBehindABox());
    EXPECT_EQ(Frame().m_bIdle, 1);
}

// Cancels the copying stage of an installation. Each file has 200,000 bytes, so a.bin is still in
// progress when the progress window is first seen.
TEST_F(SchedulerTest, CancelledSystemInstallationStopsAfterItsFileAndShowsWhatIsThere) {
    const ScopedSystemFolder system;
    const std::string first = PatternBytes(200'000, 42);
    WriteBytes(system.Path() / "a.bin", first);
    WriteBytes(system.Path() / "b.bin", PatternBytes(200'000, 43));
    ASSERT_NO_FATAL_FAILURE(Start());

    Frame().StartFormat(0, QStringLiteral("System"));
    bool cancelled = false;
    ASSERT_TRUE(RunScheduler([&] {
        // The progress window belongs to the copying stage, so waiting for it lets the format and
        // the folder stage pass. The flag keeps the click to one.
        if (!cancelled && Frame().m_pProgressDlg) {
            ASSERT_TRUE(Frame().m_pProgressDlg->CancelEnabled());
            Frame()
                .m_pProgressDlg->findChild<QDialogButtonBox*>()
                ->button(QDialogButtonBox::Cancel)
                ->click();
            cancelled = true;
        }
    }));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(EntryNames(AreaC() / "system"), (Names{"a.bin"}));
    EXPECT_TRUE(HoldsBytes(AreaC() / "system" / "a.bin", first));
    EXPECT_TRUE(Boxes().empty()) << "no word of a finished installation";
    EXPECT_EQ(Frame().m_bIdle, 1);
    const CDeviceTreeCtrl* tree = Frame().DeviceTreeView()->Tree();
    // A cancelled installation has still changed the recorder, so the tree has to be rebuilt as
    // after a complete one, or it would hide C:\system.
    EXPECT_NE(tree->FindNodeByPath(QStringLiteral("C:\\system")), nullptr)
        << "the rebuilt tree shows the folder that was made";
}

// ---- quitting while the system files go in ----------------------------------------------------

// Every folder and file under root by its path from there; a file with its size and a digest
// of its bytes, short enough to read in a failure.
std::map<std::string, std::string> TreeContents(const fs::path& root) {
    std::map<std::string, std::string> contents;
    // The iterator throws for a folder that does not exist. An empty map instead lets the
    // comparison fail with a readable difference.
    if (!fs::is_directory(root)) {
        return contents;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Paths are taken relative to root and written with forward slashes, so the trees of two
        // different roots can be compared directly.
        const std::string path = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory()) {
            // Folders get an entry of their own; otherwise a missing empty folder would go
            // unnoticed.
            contents[path] = "<folder>";
            continue;
        }
        const std::string bytes = ReadBytes(entry.path());
        // std::hash promises equal results for equal input within one run of a program. That is
        // enough here, because both trees are digested in the same test; the values must not be
        // stored or compared with those of another run.
        contents[path] = std::to_string(bytes.size()) + " bytes, digest " +
                         std::to_string(std::hash<std::string>{}(bytes));
    }
    return contents;
}

// One moment to close the window and the user's answer to the question it brings. The phase
// function is asked again at each step until it first returns true.
struct InstallQuitRow {
    const char* name;
    std::function<bool(const CMainFrame&)> phase;  // the moment the window is closed
    BoxAnswer answer;
};

class QuitDuringInstallationTest : public ShellTest,
                                   public ::testing::WithParamInterface<InstallQuitRow> {
protected:
    // By default Qt quits the application when its last window closes. These tests close the main
    // window while they still need the event loop, so that is switched off here and restored in
    // TearDown() for the tests that follow.
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }

    // The question shown when the window is closed during an installation. It names its buttons
    // explicitly, as it has to be answered with yes or no.
    Box Question() const {
        return {CaptionOf("IDS_QUIT_WHILE_BUSY"), TextOf("IDS_MSG_QUIT_AFTER_INSTALL"),
                BoxIcon::Question, BoxButtons::YesNo};
    }
};

// Closes the window once at the row's phase and checks that the installation still completes. Five
// files in nested folders give each stage several steps, so the phases have room to occur.
TEST_P(QuitDuringInstallationTest, TheWholeSystemFolderGoesInBeforeTheWindowCloses) {
    const ScopedSystemFolder system;
    WriteBytes(system.Path() / "boot.bin", PatternBytes(150'000, 50));
    WriteBytes(system.Path() / "FONTS" / "latin.bin", PatternBytes(120'000, 51));
    WriteBytes(system.Path() / "FONTS" / "ASIAN" / "hangul.bin", PatternBytes(90'000, 52));
    WriteBytes(system.Path() / "SOUNDS" / "beep.wav", PatternBytes(60'000, 53));
    WriteBytes(system.Path() / "setup.ini", "[System]\nVersion=2\n");
    WriteBytes(AreaC() / "junk.txt", "left over");
    ASSERT_NO_FATAL_FAILURE(Start());
    const InstallQuitRow& row = GetParam();
    // The answer has to be in place before close() is called, since the question appears during
    // that call.
    AnswerBoxes({row.answer});

    Frame().StartFormat(0, QStringLiteral("System"));
    bool closed = false;
    const auto closeAtThePhase = [&] {
        if (!closed && row.phase(Frame())) {
            // Set before close(), so that a further call of this lambda cannot close the window a
            // second time.
            closed = true;
            Frame().close();
            EXPECT_TRUE(Frame().isVisible()) << "open while the installation runs";
        }
    };
    // Called once by hand because the format phase begins with StartFormat() itself, and the
    // callback might first run when that phase is already over.
    closeAtThePhase();
    ASSERT_TRUE(RunScheduler(closeAtThePhase));
    // Without this check, a phase that never came would leave an ordinary installation that proves
    // nothing about closing.
    ASSERT_TRUE(closed) << "the phase came";

    EXPECT_EQ(EntryNames(AreaC()), (Names{"system"}));
    EXPECT_EQ(TreeContents(AreaC() / "system"), TreeContents(system.Path()));
    EXPECT_FALSE(TimerRanBehindABox());
    // After Yes the window closes itself when the last file is in, and the success message is left
    // out. After No the frame stays open and ends like any other installation, with the success
    // box behind the question.
    if (row.answer == BoxAnswer::Yes) {
        EXPECT_FALSE(Frame().isVisible());
        EXPECT_EQ(Boxes(), std::vector<Box>{Question()})
            << "nothing more is said before the window closes";
    } else {
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_EQ(Boxes(),
                  (std::vector<Box>{Question(),
                                    {CaptionOf("IDS_FACTORY_DEFAULT"),
                                     TextOf("IDS_MSG_SYSTEMINIT_SUCCESS"), BoxIcon::Information}}));
        EXPECT_EQ(Frame().m_bIdle, 1);
    }
}

// The window is closed during copying and the cable is pulled in the same step. The failure must
// cancel the pending quit, so that the user still sees the program and its message.
TEST_F(QuitDuringInstallationTest, AFailureAfterYesEndsTheInstallationWithItsBoxAndNoQuit) {
    const ScopedSystemFolder system;
    WriteBytes(system.Path() / "a.bin", PatternBytes(200'000, 54));
    WriteBytes(system.Path() / "b.bin", PatternBytes(200'000, 55));
    ASSERT_NO_FATAL_FAILURE(Start());

    Frame().StartFormat(0, QStringLiteral("System"));
    bool closed = false;
    ASSERT_TRUE(RunScheduler([&] {
        if (!closed && Frame().m_pProgressDlg) {
            closed = true;
            Frame().close();
            PullCable();
        }
    }));
    ASSERT_TRUE(closed);

    EXPECT_TRUE(Frame().isVisible());
    // The order counts: first the question, then the failure. The second box has the caption and
    // text for a pulled recorder, not those for a failed download.
    EXPECT_EQ(Boxes(), (std::vector<Box>{Question(),
                                         {CaptionOf("IDS_COMMNICATION_ERROR"),
                                          TextOf("IDS_MSG_RECORDER_PULLED"), BoxIcon::Stop}}))
        << "the pulled cable is named, not the step it stopped";
    EXPECT_FALSE(Frame().OperationRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Phases, QuitDuringInstallationTest,
    ::testing::Values(InstallQuitRow{"YesWhileFormatting",
                                     [](const CMainFrame& frame) {
                                         // True directly after StartFormat(), so this row closes
                                         // the window before the scheduler has taken a step.
                                         return frame.m_nPendingOp == pending::kFormat;
                                     },
                                     BoxAnswer::Yes},
                      InstallQuitRow{"YesWhileMakingFolders",
                                     [](const CMainFrame& frame) {
                                         // Index 2 puts the moment in the middle of the folder
                                         // stage, with earlier folders already handled and no file
                                         // sent yet.
                                         return frame.m_nPendingOp == pending::kFolders &&
                                                frame.m_nFolderIndex == 2;
                                     },
                                     BoxAnswer::Yes},
                      InstallQuitRow{"YesWhileCopyingFiles",
                                     [](const CMainFrame& frame) {
                                         return frame.m_pProgressDlg && frame.m_nTransferIndex == 1;
                                     },
                                     BoxAnswer::Yes},
                      InstallQuitRow{"NoWhileCopyingFiles",
                                     [](const CMainFrame& frame) {
                                         // The same moment as in the row before; the answer alone
                                         // differs, so any difference in the outcome comes from
                                         // the answer.
                                         return frame.m_pProgressDlg && frame.m_nTransferIndex == 1;
                                     },
                                     BoxAnswer::No}),
    [](const ::testing::TestParamInfo<InstallQuitRow>& row) { return row.param.name; });

// The folder is created in small letters, while the program looks for SYSTEM. On a file system
// that tells case apart, an exact comparison would miss it and show the message about a missing
// system folder.
TEST_F(SchedulerTest, SystemFolderIsFoundWhateverTheCaseOfItsName) {
    const ScopedSystemFolder system("system");
    WriteBytes(system.Path() / "boot.bin", "boot");
    ASSERT_NO_FATAL_FAILURE(Start());
    Frame().PostFormat(0);
    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(ReadBytes(AreaC() / "system" / "boot.bin"), "boot");
    EXPECT_EQ(Boxes(),
              (std::vector<Box>{{CaptionOf("IDS_FACTORY_DEFAULT"),
                                 TextOf("IDS_MSG_SYSTEMINIT_SUCCESS"), BoxIcon::Information}}));
}

// A listing as the recorder sends it: the prefix, then one record per entry.
ListingBuffer MakeListing(const std::vector<std::pair<std::string, bool>>& entries) {
    ListingBuffer listing;
    // The first record begins directly behind the prefix, and each further one follows at a fixed
    // distance. Two entries therefore start at kListingPrefixBytes and at kListingPrefixBytes +
    // kListingRecordBytes.
    std::size_t at = kListingPrefixBytes;
    for (const auto& [name, folder] : entries) {
        std::memcpy(listing.bytes.data() + at, name.data(), name.size());
        // The attribute byte lies at offset 104 of the record, behind the name. Names passed in
        // must be shorter than that, since the copy above does not check their length.
        listing.bytes[at + 104] = folder ? kAttributeFolder : 0;
        at += kListingRecordBytes;
    }
    // The length covers the prefix as well, so an empty listing still has length
    // kListingPrefixBytes.
    listing.length = at;
    return listing;
}

// Each table row is a listing and the name a new folder should get. With "New Folder" followed by
// "New Folder(2)", the first entry moves the candidate to (2) and the second moves it to (3). The
// listing is read once, so the order of the entries matters. A file of the same name does not
// count, and neither do the dot entries.
TEST_F(SchedulerTest, NewFolderNameCountsInOnePassOverTheListing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* name;
        std::vector<std::pair<std::string, bool>> entries;
        const char* expected;
    } rows[] = {
        {"empty", {}, "New Folder"},
        {"base then (2)", {{"New Folder", true}, {"New Folder(2)", true}}, "New Folder(3)"},
        {"(2) then base", {{"New Folder(2)", true}, {"New Folder", true}}, "New Folder(2)"},
        {"a file of the name", {{"New Folder", false}}, "New Folder"},
        {"only (2)", {{".", true}, {"..", true}, {"New Folder(2)", true}}, "New Folder"},
    };
    for (const auto& row : rows) {
        const ListingBuffer listing = MakeListing(row.entries);
        // The number of entries is passed beside the buffer and has to match the records written
        // by MakeListing(); both come from row.entries here.
        EXPECT_EQ(
            Frame().NextDeviceFolderName(listing, static_cast<std::uint32_t>(row.entries.size())),
            QLatin1String(row.expected))
            << row.name;
    }
}

}  // namespace
}  // namespace kemo::app::test
