// SPDX-License-Identifier: MIT
// Every way a scheduled operation can fail: the one message the user gets (caption and text
// from the catalog), the timer stopped behind it, the frame idle again, the queues empty, and
// the disks on both sides as the failure left them.
#include <functional>

#include "ShellHarness.h"
#include "app/frame/MainFrame.h"
#include "app/paths/PathHelpers.h"
#include "app/windows/TransferProgressDlg.h"
#include "app/windows/WaitWnd.h"
#include "recorder/FaultPlan.h"

namespace kemo::app::test {
namespace {

using Names = std::vector<std::string>;

constexpr std::uint32_t kRefused = 5;  // any result word but 0 refuses

// One row of the failure table. The test body calls before, act, expected and after in that order,
// with Start() between the first two. It tests before and after for null, but calls act and
// expected unchecked, so those two must be set. The expected box is a function, so building the
// table looks up no catalog text; that waits until the test body compares the boxes.
struct FailureRow {
    const char* name;
    std::function<void(ShellTest&)> before;  // files on both sides, before the program starts
    std::function<void(ShellTest&)> act;     // starts the operation (and arms the fault)
    std::function<Box()> expected;
    std::function<void(ShellTest&)> after;  // what the disks hold afterwards
};

// GoogleTest finds this overload by argument-dependent lookup when it prints the parameter.
// Without it, a failure would show the row as raw bytes instead of its name.
void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

Box SchedulerBox(const char* captionKey, const char* textKey, BoxIcon icon) {
    return {CaptionOf(captionKey), TextOf(textKey), icon};
}

// Queues the named files for the root of D: and starts the batch. A missing PC file is queued with
// size 0, because fs::file_size throws for a path that does not exist; the failure is then left to
// the scheduler. A failing ASSERT returns from this helper before anything is started.
void Download(ShellTest& t, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        ASSERT_TRUE(
            t.Frame().QueueTransfer(t.PcPath(name), QString::fromStdString("D:\\" + name),
                                    fs::exists(t.Pc(name)) ? fs::file_size(t.Pc(name)) : 0));
    }
    // The batch enters at the folder stage even though no folder is queued; the downloads follow
    // as the next stage.
    t.Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
}

// Mirror of Download(): the size comes from the recorder's side, AreaD(), but QueueTransfer()
// still takes the PC path first and the recorder path second. A missing recorder file is again
// queued with size 0, so that queueing succeeds and the start of the upload fails.
void Upload(ShellTest& t, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const fs::path source = t.AreaD() / name;
        ASSERT_TRUE(t.Frame().QueueTransfer(t.PcPath(name), QString::fromStdString("D:\\" + name),
                                            fs::exists(source) ? fs::file_size(source) : 0));
    }
    t.Frame().StartUpload();
}

// Each entry is a recorder path and a flag that is true for a folder. Entries are queued in the
// order given, which the row with a refused entry in the middle relies on.
void Delete(ShellTest& t, const std::vector<std::pair<const char*, bool>>& entries) {
    for (const auto& [path, folder] : entries) {
        ASSERT_TRUE(t.Frame().QueueDelete(QLatin1String(path), folder));
    }
    t.Frame().StartDelete(origin::kFileList);
}

class SchedulerFailure : public ShellTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(SchedulerFailure, EndsWithItsMessageAndAnIdleFrame) {
    const FailureRow& row = GetParam();
    if (row.before) {
        row.before(*this);
    }
    // Start() comes after before(), so the program finds the prepared files in place. The wrapper
    // is needed because an ASSERT inside a called function returns from that function alone;
    // without it the body would go on with a frame that never came up.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(row.act(*this));
    ASSERT_TRUE(RunScheduler());

    // The whole list is compared, so a second message fails the test just as a missing one does,
    // and so do a wrong caption, text or icon.
    EXPECT_EQ(Boxes(), (std::vector<Box>{row.expected()}));
    EXPECT_FALSE(TimerRanBehindABox()) << "no step may run behind the message";
    EXPECT_EQ(Frame().m_bIdle, 1);
    EXPECT_FALSE(Frame().m_pWaitWnd);
    EXPECT_FALSE(Frame().m_pProgressDlg);
    // The three queues are checked separately, since each row fills different ones.
    // m_nTransferTotal is the byte sum of the queued transfers and has to return to 0 along with
    // them.
    EXPECT_EQ(Frame().FolderCount(), 0) << "the failed operation leaves nothing queued";
    EXPECT_EQ(Frame().TransferCount(), 0) << "the failed operation leaves nothing queued";
    EXPECT_EQ(Frame().m_nTransferTotal, 0u);
    EXPECT_EQ(Frame().DeleteCount(), 0) << "the failed operation leaves nothing queued";
    if (row.after) {
        row.after(*this);
    }
}

// Four times the 50,000 bytes after which the rows below unplug the recorder, so the break falls
// inside this file and not after its end.
const std::string kBig = PatternBytes(200'000, 50);

// The lambdas capture nothing and get the fixture as an argument, because the table is built
// before any test object of this suite exists.
std::vector<FailureRow> FailureRows() {
    return {
        FailureRow{"FormatFailsWhenTheCardIsPulledMeanwhile",
                   [](ShellTest& t) { WriteBytes(t.AreaD() / "old.wav", "old"); },
                   [](ShellTest& t) {
                       ASSERT_EQ(t.Frame().StartFormat(1, QStringLiteral("SDCard")),
                                 LinkStatus::Running);
                       // Removing the folder behind D: plays the part of pulling the card. It has
                       // to come after StartFormat() has returned Running: this row is about a
                       // format that was accepted and then fails while it is being followed.
                       fs::remove_all(t.AreaD());
                   },
                   [] {
                       return SchedulerBox("IDS_FORMATTING_HAS_FAILED", "IDS_MSG_NOTFORMAT",
                                           BoxIcon::Stop);
                   },
                   [](ShellTest& t) {
                       // A successful SD card format goes on to make MP3, VIDEO and VOICE. Had
                       // that step run after the failure, the folder behind D: would exist again.
                       EXPECT_FALSE(fs::exists(t.AreaD())) << "no default folders follow";
                   }},
        FailureRow{
            "SystemFormatRefused", [](ShellTest& t) { WriteBytes(t.AreaC() / "kept.txt", "kept"); },
            [](ShellTest& t) {
                // The fault is armed before the call, yet StartFormat() must still return Running.
                // The refusal therefore reaches the user through the scheduler and not through the
                // return value.
                t.Faults().failResult = kRefused;
                ASSERT_EQ(t.Frame().StartFormat(0, QStringLiteral("System")), LinkStatus::Running);
            },
            [] {
                return SchedulerBox("IDS_FORMATTING_HAS_FAILED", "IDS_MSG_NOTFORMAT",
                                    BoxIcon::Stop);
            },
            [](ShellTest& t) { EXPECT_EQ(EntryNames(t.AreaC()), (Names{"kept.txt"})); }},
        FailureRow{"FolderCannotBeSent", [](ShellTest& t) { WriteBytes(t.Pc("song.mp3"), "song"); },
                   [](ShellTest& t) {
                       // The cable is pulled before anything is queued. Queueing must still
                       // succeed, since it does not need the recorder; the first command that does
                       // is the one that makes D:\MUSIC. Unlike a folder the recorder refuses,
                       // which is skipped, a folder that cannot be sent ends the operation, and
                       // song.mp3 is not tried.
                       t.PullCable();
                       ASSERT_TRUE(t.Frame().QueueFolder(QStringLiteral("D:\\MUSIC")));
                       ASSERT_TRUE(t.Frame().QueueTransfer(
                           t.PcPath("song.mp3"), QStringLiteral("D:\\MUSIC\\song.mp3"), 4));
                       t.Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
                   },
                   [] {
                       return SchedulerBox("IDS_COMMNICATION_ERROR", "IDS_MSG_RECORDER_PULLED",
                                           BoxIcon::Stop);
                   },
                   [](ShellTest& t) { EXPECT_TRUE(EntryNames(t.AreaD()).empty()); }},
        FailureRow{
            "DownloadCannotStartWithoutItsPcFile",
            [](ShellTest& t) { WriteBytes(t.Pc("second.bin"), "second"); },
            [](ShellTest& t) {
                // second.bin exists and could be sent. It stands behind the missing file so that
                // an empty D: proves the batch stopped at the first failure instead of moving on.
                Download(t, {"missing.bin", "second.bin"});
            },
            [] {
                return SchedulerBox("IDS_DOWNLOAD_A_FILE_HAS_FAILED", "IDS_MSG_NOTFILEDOWNLOAD",
                                    BoxIcon::Stop);
            },
            [](ShellTest& t) { EXPECT_TRUE(EntryNames(t.AreaD()).empty()) << "the batch ends"; }},
        FailureRow{"DownloadStepFailsWhenTheRecorderIsPulled",
                   [](ShellTest& t) {
                       WriteBytes(t.Pc("big.bin"), kBig);
                       WriteBytes(t.Pc("next.bin"), "next");
                   },
                   [](ShellTest& t) {
                       // The limit lies inside big.bin, 50,000 of its 200,000 bytes, so next.bin
                       // is still waiting when the recorder goes. The empty D: checked below
                       // covers both: the broken file is removed and the waiting one is not begun.
                       t.Faults().unplugAfterBytes = 50'000;
                       Download(t, {"big.bin", "next.bin"});
                   },
                   [] {
                       return SchedulerBox("IDS_COMMNICATION_ERROR", "IDS_MSG_RECORDER_PULLED",
                                           BoxIcon::Stop);
                   },
                   [](ShellTest& t) {
                       EXPECT_TRUE(EntryNames(t.AreaD()).empty())
                           << "no partial file on the recorder";
                   }},
        FailureRow{"DownloadPulledAfterAFileNamesTheFilesThatArrived",
                   [](ShellTest& t) {
                       WriteBytes(t.Pc("first.bin"), "first");
                       WriteBytes(t.Pc("big.bin"), kBig);
                   },
                   [](ShellTest& t) {
                       // first.bin has 5 bytes, far below the limit, so it arrives whole and the
                       // recorder goes while big.bin is under way.
                       t.Faults().unplugAfterBytes = 50'000;
                       Download(t, {"first.bin", "big.bin"});
                   },
                   [] {
                       // The usual text is followed by a blank line, the heading for arrived files
                       // and one recorder path on its own line. big.bin must not be listed,
                       // because it did not arrive completely.
                       Box box = SchedulerBox("IDS_COMMNICATION_ERROR", "IDS_MSG_RECORDER_PULLED",
                                              BoxIcon::Stop);
                       box.text += QStringLiteral("\n\n") + TextOf("IDS_MSG_ARRIVED_BEFORE") +
                                   QStringLiteral("\nD:\\first.bin");
                       return box;
                   },
                   [](ShellTest& t) {
                       EXPECT_EQ(EntryNames(t.AreaD()), (Names{"first.bin"}));
                       EXPECT_EQ(ReadBytes(t.AreaD() / "first.bin"), "first");
                   }},
        FailureRow{"UploadCannotStartWithoutItsDeviceFile", nullptr,
                   [](ShellTest& t) { Upload(t, {"missing.wav"}); },
                   [] {
                       // An upload that cannot start shows the exclamation icon, while a download
                       // that cannot start shows the stop icon. The icon is part of the compared
                       // box, so swapping the two fails the row.
                       return SchedulerBox("IDS_UPLOADING_HAS_FAILED", "IDS_MSG_NOTFILEUPLOAD",
                                           BoxIcon::Exclamation);
                   },
                   [](ShellTest& t) { EXPECT_TRUE(EntryNames(t.Root() / "pc").empty()); }},
        FailureRow{"UploadStepFailsAndKeepsTheUsersOlderFile",
                   [](ShellTest& t) {
                       WriteBytes(t.AreaD() / "big.wav", kBig);
                       // The PC already holds a file under the target name. An upload that wrote
                       // straight into it would have destroyed it by the time the recorder is
                       // unplugged.
                       WriteBytes(t.Pc("big.wav"), "the user's older copy");
                   },
                   [](ShellTest& t) {
                       t.Faults().unplugAfterBytes = 50'000;
                       Upload(t, {"big.wav"});
                   },
                   [] {
                       return SchedulerBox("IDS_COMMNICATION_ERROR", "IDS_MSG_RECORDER_PULLED",
                                           BoxIcon::Stop);
                   },
                   [](ShellTest& t) {
                       EXPECT_EQ(EntryNames(t.Root() / "pc"), (Names{"big.wav"}))
                           << "no partial file";
                       // The name check above cannot tell the old file from a truncated new one,
                       // because both are called big.wav; the content can.
                       EXPECT_EQ(ReadBytes(t.Pc("big.wav")), "the user's older copy");
                   }},
        FailureRow{"RenameRefusedWhilePolled",
                   [](ShellTest& t) {
                       // Both names exist, so the rename is sent (StartRename() returns true) and
                       // is refused afterwards. Checking the content of taken.wav shows that it
                       // was not overwritten by old.wav.
                       WriteBytes(t.AreaD() / "old.wav", "old");
                       WriteBytes(t.AreaD() / "taken.wav", "taken");
                   },
                   [](ShellTest& t) {
                       // The recorder refuses a name that is already in use.
                       ASSERT_TRUE(t.Frame().StartRename(QStringLiteral("D:\\old.wav"),
                                                         QStringLiteral("taken.wav"), 0));
                   },
                   [] {
                       return SchedulerBox("IDS_SD_MEMORY_CARD_INSERT", "IDS_MSG_NOTRENAME",
                                           BoxIcon::Exclamation);
                   },
                   [](ShellTest& t) {
                       EXPECT_EQ(EntryNames(t.AreaD()), (Names{"old.wav", "taken.wav"}));
                       EXPECT_EQ(ReadBytes(t.AreaD() / "taken.wav"), "taken");
                   }},
        FailureRow{"RenameCannotBeSent",
                   [](ShellTest& t) { WriteBytes(t.AreaD() / "old.wav", "old"); },
                   [](ShellTest& t) {
                       t.PullCable();
                       // Here StartRename() itself returns false, yet the user still gets the box,
                       // with the same caption and text as for a rename refused later. A format
                       // that cannot be sent behaves differently: it shows no box of its own.
                       EXPECT_FALSE(t.Frame().StartRename(QStringLiteral("D:\\old.wav"),
                                                          QStringLiteral("new.wav"), 0));
                   },
                   [] {
                       return SchedulerBox("IDS_SD_MEMORY_CARD_INSERT", "IDS_MSG_NOTRENAME",
                                           BoxIcon::Exclamation);
                   },
                   [](ShellTest& t) { EXPECT_EQ(EntryNames(t.AreaD()), (Names{"old.wav"})); }},
        FailureRow{"DeleteCannotBeSent", [](ShellTest& t) { WriteBytes(t.AreaD() / "a.wav", "a"); },
                   [](ShellTest& t) {
                       t.PullCable();
                       // The helper expects QueueDelete() to succeed without the cable; the
                       // failure belongs to StartDelete(), which reports it with the IDS_DELETE
                       // caption. A refusal during polling has a different caption.
                       Delete(t, {{"D:\\a.wav", false}});
                   },
                   [] { return SchedulerBox("IDS_DELETE", "IDS_MSG_NOTDELETE", BoxIcon::Stop); },
                   [](ShellTest& t) { EXPECT_EQ(EntryNames(t.AreaD()), (Names{"a.wav"})); }},
        FailureRow{
            "DeleteRefusedWhilePolledEndsTheQueue",
            [](ShellTest& t) {
                WriteBytes(t.AreaD() / "a.wav", "a");
                WriteBytes(t.AreaD() / "c.wav", "c");
            },
            [](ShellTest& t) {
                // The middle entry does not exist on the recorder, so the recorder refuses it.
                // a.wav is already gone by then and is not brought back; c.wav comes after the
                // refusal and must survive.
                Delete(t, {{"D:\\a.wav", false}, {"D:\\missing.wav", false}, {"D:\\c.wav", false}});
            },
            [] {
                return SchedulerBox("IDs_DELETING_HAS_FAILED", "IDS_MSG_NOTDELETE", BoxIcon::Stop);
            },
            [](ShellTest& t) {
                EXPECT_EQ(EntryNames(t.AreaD()), (Names{"c.wav"}))
                    << "the entry after the refusal stays";
            }},
        FailureRow{"SystemInstallationWithoutASystemFolder",
                   [](ShellTest& t) { WriteBytes(t.AreaC() / "kept.txt", "kept"); },
                   [](ShellTest& t) { t.Frame().PostFormat(0); },
                   [] {
                       // The folder where SYSTEM was looked for, with the message after its last
                       // '/'.
                       return Box{QStringLiteral("KEMO"),
                                  ProgramFolder() + TextOf("IDS_MSG_NO_SYSTEMFOLDER"),
                                  BoxIcon::Stop};
                   },
                   [](ShellTest& t) {
                       // This row creates no system folder, so PostFormat(0) stops at the search.
                       // Had the format been sent first, kept.txt would have been erased with the
                       // rest of C:.
                       EXPECT_EQ(EntryNames(t.AreaC()), (Names{"kept.txt"})) << "nothing is sent";
                   }}};
}

INSTANTIATE_TEST_SUITE_P(Table, SchedulerFailure, ::testing::ValuesIn(FailureRows()),
                         [](const ::testing::TestParamInfo<FailureRow>& row) {
                             // The name becomes the last part of the test's name. GoogleTest
                             // accepts letters, digits and underscores there and requires each to
                             // be unique, which also binds the names of new rows.
                             return std::string(row.param.name);
                         });

using SchedulerFailureTest = ShellTest;

// Kept out of the table because the table expects exactly one box, and here there is none.
// RunScheduler() is not called either: the checks read the state directly after the failed start.
TEST_F(SchedulerFailureTest, FormatThatCannotBeSentStartsNothing) {
    WriteBytes(AreaD() / "old.wav", "old");
    ASSERT_NO_FATAL_FAILURE(Start());
    PullCable();
    // The command that asked for the format tells the user; the scheduler has nothing to run.
    EXPECT_EQ(Frame().StartFormat(1, QStringLiteral("SDCard")), LinkStatus::SendFailed);
    EXPECT_FALSE(Frame().m_pWaitWnd);
    EXPECT_FALSE(Frame().TimerActive());
    EXPECT_EQ(Frame().m_bIdle, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(EntryNames(AreaD()), (Names{"old.wav"}));
}

using QueueLimitTest = ShellTest;

TEST_F(QueueLimitTest, SystemFolderOfMoreThan1000FilesIsRefusedAndNothingIsSent) {
    // Has to live until the end of the test, because PostFormat(0) further down looks the folder
    // up again.
    const ScopedSystemFolder system;
    for (int i = 0; i < 1001; ++i) {
        WriteBytes(system.Path() / ("f" + std::to_string(i) + ".bin"), "x");
    }
    WriteBytes(AreaC() / "kept.txt", "kept");
    ASSERT_NO_FATAL_FAILURE(Start());

    // The first half calls the walk alone. One file beyond the 1,000 that fit makes it return
    // false, and the 1,000 before it must not stay queued.
    EXPECT_FALSE(Frame().QueueSystemFolder(QString::fromStdString(system.Path().string()),
                                           QStringLiteral("C:\\system\\")));
    EXPECT_EQ(Frame().FolderCount(), 0);
    EXPECT_EQ(Frame().TransferCount(), 0);
    EXPECT_EQ(Frame().m_nTransferTotal, 0u);
    EXPECT_TRUE(Boxes().empty()) << "the walk itself tells nobody";

    // The second half goes through the command itself, which turns the refused walk into a box.
    // kept.txt still being there shows that the folder is counted before C: is formatted, so a
    // folder that is too large costs the user nothing.
    Frame().PostFormat(0);
    EXPECT_EQ(Boxes(), (std::vector<Box>{{CaptionOf("IDS_FILE_NUMBER_ERROR"),
                                          TextOf("IDS_MSG_TOO_MANY_ITEMS"), BoxIcon::Stop}}));
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was started";
    EXPECT_EQ(Frame().m_bIdle, 1);
    EXPECT_EQ(Frame().FolderCount(), 0);
    EXPECT_EQ(Frame().TransferCount(), 0);
    EXPECT_EQ(EntryNames(AreaC()), (Names{"kept.txt"}));
}

// Checks both sides of each limit, 1,000 and 1,001. Files and folders are counted separately, so
// each row fills one of them and leaves the other at 0.
TEST_F(QueueLimitTest, SystemFolderWalkFillsTheQueuesUpToTheirCapacity) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* name;
        int files;
        int folders;
        bool fits;
    } rows[] = {
        {"1000 files", 1000, 0, true},
        {"1001 files", 1001, 0, false},
        {"1000 folders", 0, 1000, true},
        {"1001 folders", 0, 1001, false},
    };
    for (const auto& row : rows) {
        // A new folder for each row, so that the files of one row are not counted in the next.
        TempFolder source;
        for (int i = 0; i < row.files; ++i) {
            WriteBytes(source.Path() / ("f" + std::to_string(i)), "ab");
        }
        for (int i = 0; i < row.folders; ++i) {
            fs::create_directory(source.Path() / ("d" + std::to_string(i)));
        }
        EXPECT_EQ(Frame().QueueSystemFolder(QString::fromStdString(source.Path().string()),
                                            QStringLiteral("C:\\system\\")),
                  row.fits)
            << row.name;
        EXPECT_EQ(Frame().TransferCount(), row.fits ? row.files : 0) << row.name;
        // The count equals the number of subfolders, so the target folder itself takes no place in
        // the queue. A refused row must end at 0, not at 1,000.
        EXPECT_EQ(Frame().FolderCount(), row.fits ? row.folders : 0) << row.name;
        // Each file holds the two bytes "ab", so 1,000 files make a total of 2,000.
        EXPECT_EQ(Frame().m_nTransferTotal, row.fits ? 2u * static_cast<unsigned>(row.files) : 0u)
            << row.name;
        // No operation runs here to empty the queues. Without these two calls the second row would
        // start on top of the 1,000 files of the first.
        Frame().m_aFolderQueue.clear();
        Frame().ClearTransferQueue();
    }
}

}  // namespace
}  // namespace kemo::app::test
