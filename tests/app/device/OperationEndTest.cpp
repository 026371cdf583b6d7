// SPDX-License-Identifier: MIT
// How an operation ends: a rename survives the click that commits it, a name the recorder cannot
// hold ends a batch with one box, the tree keeps a current folder, a batch without one lists
// nothing, and closing the window waits for the file in progress.
#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/TransferProgressDlg.h"
#include "app/windows/WaitWnd.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "link/LinkFacade.h"
#include "pcpane/PcListView.h"
#include "recorder/FaultPlan.h"

namespace kemo::app::test {
namespace {

using Names = std::vector<std::string>;
using Labels = std::vector<QString>;

// Checks the state an operation leaves behind: files on both sides, empty queues, tree and list in
// step, and the boxes shown. Most tests start the program, set an operation going and let
// TickUntilIdle() carry it to its end, then compare m_boxes as a whole so that an extra box fails
// too. A download here goes from the PC folder to the recorder. The fixtures derived from this one
// add a recorder that vanishes at a chosen byte, and a window closed while a transfer or a format
// is under way.
class OperationEndTest : public DeviceBrowserTest {
protected:
    CPcListView& PcList() { return *Frame().PcListView(); }
    void ShowPcFolder() { Doc().ReadPcFolder(QString::fromStdString(PcFolder().string())); }

    // Records, with every box, whether a step of the operation could still run behind it.
    void WatchForStepsBehindBoxes() {
        // Replaces the hook that collects boxes, so it has to fill m_boxes itself. The hook asks
        // the frame about its state, so the window must exist before a box can appear.
        SetMessageBoxHook(
            [this](const QString& caption, const QString& text, BoxIcon icon, BoxButtons buttons) {
                m_boxes.push_back({caption, text, icon, buttons});
                // A box runs its own event loop, in which a timer still active could start the
                // next step. The operation must therefore have ended before the box opens.
                if (Frame().TimerActive() || Frame().OperationRunning()) {
                    m_stepBehindABox = true;
                }
                return buttons == BoxButtons::YesNo ? m_answer : BoxAnswer::Ok;
            });
    }

    void ClickNode(QTreeWidgetItem* node) {
        // The rectangle is in viewport coordinates, so the click goes to the viewport. The node
        // must be visible: for a hidden one the rectangle is empty and the click would miss it.
        const QRect rect = Tree().visualItemRect(node);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, rect.center());
        Settle();
    }

    bool m_stepBehindABox = false;
};

// ---- a rename is an operation like the others ---------------------------------------------------

TEST_F(OperationEndTest, RenameCommittedByClickingAnotherNodeEndsWithTheNewLabel) {
    MakeFolder(AreaC() / "batch");
    WriteBytes(AreaC() / "VOICE" / "take1.wav", "x");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Tree().setCurrentItem(Child(Top(0), "batch"));
    ASSERT_TRUE(RunInTree(cmd::kFileRename));
    QLineEdit* editor = OpenEditor(&Tree());
    ASSERT_NE(editor, nullptr);
    // Only fills the editor. The rename is committed by the click that follows, which takes the
    // focus away.
    editor->setText(QStringLiteral("batches"));

    // The click on another node ends the edit and selects that node.
    ClickNode(Child(Top(0), "VOICE"));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_EQ(EntryNames(AreaC()), (Names{"VOICE", "batches"}));
    EXPECT_NE(Child(Top(0), "batches"), nullptr) << "the node has its new label";
    EXPECT_EQ(Child(Top(0), "batch"), nullptr);
    EXPECT_TRUE(m_boxes.empty());
    // The node is looked up afresh, so the check holds even if the rename rebuilt the tree.
    EXPECT_EQ(Tree().CurrentNode(), Child(Top(0), "VOICE"));
    EXPECT_EQ(ListNames(), (Labels{"take1.wav"})) << "the list shows the node clicked";
}

// ---- one failure, one box, nothing behind it ----------------------------------------------------

TEST_F(OperationEndTest, FolderDownloadOfANameTheCodePageCannotHoldShowsOneBox) {
    // Neither character exists in code page 1252. The folder holds a file and a subfolder with
    // another, so a batch that went on after the failure would have more to fail on.
    WriteBytes(PcFolder() / "日本" / "a.bin", "abc");
    WriteBytes(PcFolder() / "日本" / "inner" / "b.bin", "def");
    ASSERT_NO_FATAL_FAILURE(StartProgram());  // English: code page 1252
    ShowPcFolder();
    WatchForStepsBehindBoxes();
    PcList().SelectByName(QStringLiteral("日本"));
    App().Router().SetActivePane(&PcList());

    PcList().OnCommand(cmd::kFolderDownload);  // as its context menu sends it
    ASSERT_TRUE(TickUntilIdle());

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"));
    EXPECT_TRUE(m_boxes[0].text.contains(QStringLiteral("日本"))) << m_boxes[0].text.toStdString();
    EXPECT_FALSE(m_stepBehindABox);
    // Not even the folder was made on the recorder: the name is refused before anything is
    // created.
    EXPECT_EQ(EntryNames(AreaC()), Names{}) << "nothing was sent";
    // Both queues must be empty, or the leftovers would be carried into the next operation.
    EXPECT_EQ(Frame().FolderCount(), 0);
    EXPECT_EQ(Frame().TransferCount(), 0);
}

// One way to meet a name the recorder cannot hold. start queues the work and sets it going;
// devicePath is the path the box must name, in UTF-8.
struct UnsendableRow {
    const char* name;
    std::function<void(OperationEndTest&, CMainFrame&, const QString& pcFile)> start;
    const char* devicePath;
};

class UnsendableNameTest : public OperationEndTest,
                           public ::testing::WithParamInterface<UnsendableRow> {};

TEST_P(UnsendableNameTest, EndsTheBatchBeforeItsOneBox) {
    WriteBytes(PcFolder() / "first.bin", "first");
    WriteBytes(PcFolder() / "second.bin", "second");
    // Gives the delete row a file that does exist on the recorder, queued behind the name that
    // fails.
    WriteBytes(AreaC() / "first.bin", "first");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    WatchForStepsBehindBoxes();
    // The file holds "second", 6 bytes, which is the size the rows pass to QueueTransfer().
    const QString pc = QString::fromStdString((PcFolder() / "second.bin").string());

    GetParam().start(*this, Frame(), pc);
    ASSERT_TRUE(TickUntilIdle());

    const QString path = QString::fromUtf8(GetParam().devicePath);
    // The box reads 'C:\日本.bin' followed by the loaded message. The path is filled in before the
    // message is appended, so a percent sign in the message cannot be taken for a place marker.
    EXPECT_EQ(m_boxes, (std::vector<Box>{{T("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"),
                                          QStringLiteral("'%1' ").arg(path) +
                                              T("LOADSTRING", "IDS_MSG_NAME_NOT_SENDABLE"),
                                          BoxIcon::Stop}}));
    EXPECT_FALSE(m_stepBehindABox);
    EXPECT_FALSE(Frame().OperationRunning());
    // Checked for every row, though a row fills only one of the queues; the other has to stay at
    // zero.
    EXPECT_EQ(Frame().TransferCount(), 0);
    EXPECT_EQ(Frame().DeleteCount(), 0);
}

// The position of the bad name differs: last of two in the download, alone in the upload, first of
// two in the delete. The row name becomes part of the test name, so it may contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, UnsendableNameTest,
    ::testing::Values(UnsendableRow{"Download",
                                    [](OperationEndTest&, CMainFrame& frame, const QString& pc) {
                                        frame.QueueTransfer(pc, QStringLiteral("C:\\new.bin"), 6);
                                        // Comes after a name that can be sent, so the batch is
                                        // already under way when it fails.
                                        frame.QueueTransfer(pc, QStringLiteral("C:\\日本.bin"), 6);
                                        frame.StartOperation(1, pending::kFolders,
                                                             followup::kFileDownload);
                                    },
                                    "C:\\日本.bin"},
                      UnsendableRow{"Upload",
                                    [](OperationEndTest&, CMainFrame& frame, const QString& pc) {
                                        // The PC path comes first and the device path second, in
                                        // an upload as in a download.
                                        frame.QueueTransfer(pc, QStringLiteral("C:\\日本.bin"), 6);
                                        frame.StartUpload();
                                    },
                                    "C:\\日本.bin"},
                      UnsendableRow{"Delete",
                                    [](OperationEndTest&, CMainFrame& frame, const QString&) {
                                        frame.QueueDelete(QStringLiteral("C:\\日本"), true);
                                        // Still queued when the folder before it fails. The count
                                        // of zero at the end shows that it is dropped too.
                                        frame.QueueDelete(QStringLiteral("C:\\first.bin"), false);
                                        frame.StartDelete(origin::kFileList);
                                    },
                                    "C:\\日本"}),
    [](const ::testing::TestParamInfo<UnsendableRow>& row) { return row.param.name; });

// ---- the tree keeps a current folder ------------------------------------------------------------

TEST_F(OperationEndTest, CollapsingAnAncestorOfTheCurrentFolderSelectsIt) {
    MakeFolder(AreaC() / "VOICE" / "2007");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QTreeWidgetItem* voice = Child(Top(0), "VOICE");
    voice->setExpanded(true);
    Tree().setCurrentItem(Child(voice, "2007"));
    // Confirms that selecting the node moved the document's path as well, so the change seen after
    // the collapse is due to the collapse.
    ASSERT_EQ(Doc().GetDevicePath(), QStringLiteral("C:\\VOICE\\2007"));

    // Hides the current node 2007. The selection has to move up to VOICE, the nearest folder still
    // visible.
    Child(Top(0), "VOICE")->setExpanded(false);

    // Looked up again, since the old pointer would dangle if the collapse had replaced the nodes.
    voice = Child(Top(0), "VOICE");
    EXPECT_EQ(Tree().CurrentNode(), voice);
    // The view's own current node and the one Qt highlights are asked for separately, because they
    // could drift apart.
    EXPECT_EQ(Tree().currentItem(), voice) << "what the tree highlights is the current node";
    EXPECT_EQ(Doc().GetDevicePath(), QStringLiteral("C:\\VOICE"));
    EXPECT_EQ(ListNames(), (Labels{"2007"}));

    // New Folder still has a folder to go into.
    ASSERT_TRUE(RunInTree(cmd::kFolderNew));
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(EntryNames(AreaC() / "VOICE"), (Names{"2007", "New Folder"}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(OperationEndTest, BatchThatEndsWithoutACurrentFolderListsNothing) {
    WriteBytes(PcFolder() / "song.bin", "a song");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(Frame().QueueTransfer(QString::fromStdString((PcFolder() / "song.bin").string()),
                                      QStringLiteral("C:\\song.bin"), 6));
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    // Done after the start and before the first tick, so the end of the batch finds no current
    // node to list again.
    Tree().Empty();  // the tree lost its nodes while the download ran

    ASSERT_TRUE(TickUntilIdle());

    // The transfer needs only the paths in its queue, so it completes without the tree.
    EXPECT_TRUE(HoldsBytes(AreaC() / "song.bin", "a song"));
    EXPECT_TRUE(m_boxes.empty()) << "no folder is read, so none fails";
}

// ---- no node outlives a rebuilt tree
// --------------------------------------------------------------

class PulledAfterTheSdCardCheck : public OperationEndTest {
protected:
    // The bytes one handshake moves on a fresh recorder: the fewest after which a pulled cable
    // still lets it through.
    std::uint64_t HandshakeBytes() {
        // Bisects with low failing and high getting through at every step. If the handshake moved
        // 100 bytes, 2,048 would get through, then 1,024, and so on until low is 99 and high 100;
        // 12 probes cover the range. The two ends are assumed and not probed, so a handshake
        // longer than 4,096 bytes would still return 4,096.
        std::uint64_t low = 0;      // the handshake fails with the cable pulled here
        std::uint64_t high = 4096;  // and gets through here
        while (high - low > 1) {
            const std::uint64_t mid = (low + high) / 2;
            // A probe may have pulled the cable, so each one begins with the recorder plugged in
            // again.
            Plug();
            Faults().unplugAfterBytes = mid;
            (LinkHandshake() == LinkStatus::Ok ? high : low) = mid;
        }
        // The last probe may have ended with the cable out, and the tests start the program right
        // after this.
        Plug();
        return high;
    }

    // Arms the pull: the next handshake gets through, the SD card's drive information that
    // follows finds the recorder gone, and so does the handshake after it.
    void PullAfterTheNextHandshake(std::uint64_t handshake) {
        // Call it directly before the action under test: other traffic in between would use up the
        // bytes meant for the handshake.
        Faults().unplugAfterBytes = handshake;
    }

    // A list of exactly one box. The recorder is found missing more than once along the way, and
    // comparing all of m_boxes against this shows that the user is told only once.
    std::vector<Box> NotConnectedOnce() {
        return {{T("MESSAGE_CAPTION", "IDS_KEMO_CONNECTION_CHECK"),
                 T("LOADSTRING", "IDS_MSG_NOTCONNETED"), BoxIcon::Stop}};
    }
};

TEST_F(PulledAfterTheSdCardCheck, SelectingTheSdCardEmptiesThePanesOnce) {
    MakeFolder(AreaD() / "MP3");
    // Measured before the program starts, because the probes plug and unplug the recorder that the
    // program would be using.
    const std::uint64_t handshake = HandshakeBytes();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(TopLabels(), (Labels{"C:[System]", "D:[SDCard]"}));

    PullAfterTheNextHandshake(handshake);
    // The selection itself leads to the tree being emptied, so the node from Top(1) is gone when
    // this returns; no pointer to it may be kept.
    Tree().setCurrentItem(Top(1));

    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(m_boxes, NotConnectedOnce());
}

TEST_F(PulledAfterTheSdCardCheck, OpeningAnSdFolderFromTheListEmptiesThePanesOnce) {
    MakeFolder(AreaD() / "MP3");
    const std::uint64_t handshake = HandshakeBytes();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The card is opened while the recorder still answers, so the list has a folder to
    // double-click before the pull is armed.
    Tree().setCurrentItem(Top(1));
    ASSERT_EQ(ListNames(), (Labels{"MP3"}));

    PullAfterTheNextHandshake(handshake);
    // What the system delivers for a double click: press, release, double click, release.
    QWidget* viewport = List().DetailsView()->viewport();
    // The point is taken once, beforehand: the double click empties the list, and the last release
    // then arrives where no row is left.
    const QPoint at = List().DetailsView()->visualRect(List().Model()->index(0, 0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    Settle();

    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(m_boxes, NotConnectedOnce());
}

// ---- closing while an operation runs ------------------------------------------------------------

struct QuitRow {
    const char* name;
    int languageId;
    const char* languageFile;
    const char* caption;  // the question's caption in that language
};

class QuitWhileBusyTest : public OperationEndTest, public ::testing::WithParamInterface<QuitRow> {
protected:
    // Closing the last window would otherwise make Qt quit the application object, which the tests
    // of this process share. TearDown() restores Qt's default.
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }

    // Two files downloading, the first in progress.
    void StartTwoDownloads() {
        // Set before the start, and slow enough that the first file is still in progress after the
        // three ticks below. With a faster recorder the window might be closed at another moment
        // than the one under test.
        SetRecorderIni(
            "[Timing]\nPendingBusyMs=30\nReceiveBufferBytes=65536\n"
            "DrainBytesPerMs=256\n[Bus]\nSpeed=full\n");
        WriteBytes(PcFolder() / "one.bin", m_one);
        WriteBytes(PcFolder() / "two.bin", m_two);
        Start start;
        start.languageId = GetParam().languageId;
        start.languageFile = GetParam().languageFile;
        ASSERT_NO_FATAL_FAILURE(StartProgram(start));
        ShowPcFolder();
        PcList().SelectByName(QStringLiteral("one.bin"));
        // Adds to the selection and does not replace it; both files are downloaded when the batch
        // may finish.
        PcList().SelectByName(QStringLiteral("two.bin"));
        App().Router().SetActivePane(&PcList());
        ASSERT_TRUE(App().Router().Execute(cmd::kFileDownload));
        // The clock moves by the timer's own interval before each tick, so the test gets into the
        // middle of the batch without real waiting. TickUntilIdle() would run past it.
        for (int i = 0; i < 3; ++i) {
            m_clock.Advance(Frame().TimerInterval());
            Frame().OnTimerTick();
        }
        ASSERT_TRUE(Frame().m_pProgressDlg) << "the first file is in progress";
    }

    // The texts are looked up in the language the program was started with, so this is of use only
    // after the start.
    Box Question() const {
        return {T("MESSAGE_CAPTION", "IDS_QUIT_WHILE_BUSY"),
                T("LOADSTRING", "IDS_MSG_STOP_AND_QUIT"), BoxIcon::Question, BoxButtons::YesNo};
    }

    const std::string m_one = PatternBytes(400'000, 1);
    const std::string m_two = PatternBytes(300'000, 2);
};

TEST_P(QuitWhileBusyTest, YesStopsAfterTheFileInProgressAndCloses) {
    ASSERT_NO_FATAL_FAILURE(StartTwoDownloads());
    m_answer = BoxAnswer::Yes;

    Frame().close();
    EXPECT_EQ(m_boxes, std::vector<Box>{Question()});
    // Question() takes its caption from the same table as the program. The literal shows that the
    // right language was loaded.
    EXPECT_EQ(m_boxes[0].caption, QString::fromUtf8(GetParam().caption));
    EXPECT_TRUE(Frame().isVisible()) << "open until the file in progress is complete";
    // The progress window says so at once, with the time the file still takes once known.
    ASSERT_TRUE(Frame().m_pProgressDlg);
    const QString note = Frame().m_pProgressDlg->CancelNote();
    // Keeps the part before the place marker, since the remaining time is not known to the test:
    // "Ends in %1" would give "Ends in ". Either note is accepted, because the time may not have
    // been worked out yet.
    const QString soon =
        T("ETC", "IDS_QUITS_AFTER_THIS_FILE_IN").section(QStringLiteral("%1"), 0, 0);
    EXPECT_TRUE(note == T("ETC", "IDS_QUITS_AFTER_THIS_FILE") || note.startsWith(soon))
        << note.toStdString();
    // The stop is already decided, so there is nothing more to cancel.
    EXPECT_FALSE(Frame().m_pProgressDlg->CancelEnabled());
    EXPECT_EQ(Frame().m_pProgressDlg->CancelText(), T("ETC", "IDS_STOPPING"));
    ASSERT_TRUE(TickUntilIdle(5000));

    EXPECT_TRUE(HoldsBytes(AreaC() / "one.bin", m_one));
    EXPECT_FALSE(fs::exists(AreaC() / "two.bin")) << "the batch stopped after the first file";
    EXPECT_FALSE(Frame().isVisible());
    // The same single box as before: when the window closes at the end of the file, the question
    // is not repeated.
    EXPECT_EQ(m_boxes, std::vector<Box>{Question()});
}

TEST_P(QuitWhileBusyTest, NoLetsTheBatchFinishAndKeepsTheWindow) {
    ASSERT_NO_FATAL_FAILURE(StartTwoDownloads());
    // No refuses the close and nothing else; the batch goes on to its second file.
    m_answer = BoxAnswer::No;

    Frame().close();
    ASSERT_TRUE(TickUntilIdle(5000));

    EXPECT_TRUE(HoldsBytes(AreaC() / "one.bin", m_one));
    EXPECT_TRUE(HoldsBytes(AreaC() / "two.bin", m_two));
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(m_boxes, std::vector<Box>{Question()});
}

// Both tests run in each of the four languages, eight cases in all.
INSTANTIATE_TEST_SUITE_P(
    Languages, QuitWhileBusyTest,
    ::testing::Values(QuitRow{"English", 1033, "KEMO_eng.TXT", "Quit KEMO"},
                      QuitRow{"Korean", 1042, "KEMO_kor.txt", "KEMO 끝내기"},
                      QuitRow{"Japanese", 1041, "KEMO_jpn.TXT", "KEMO の終了"},
                      QuitRow{"Russian", 1049, "KEMO_rus.TXT", "Выход из KEMO"}),
    [](const ::testing::TestParamInfo<QuitRow>& row) { return row.param.name; });

class QuitWhileFormattingTest : public OperationEndTest {
protected:
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }
};

TEST_F(QuitWhileFormattingTest, YesFinishesTheSdCardWithItsDefaultFoldersThenCloses) {
    WriteBytes(AreaD() / "VOICE" / "memo.wav", "memo");
    // OLD is not a default folder and has to disappear. VOICE is one, so only its content tells a
    // new folder from the old one.
    WriteBytes(AreaD() / "OLD" / "song.mp3", "song");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(Run(cmd::kInitSdCard));
    ASSERT_TRUE(Frame().m_pWaitWnd) << "the format is under way";
    // Drops whatever the format command asked before it began, so that m_boxes holds only what
    // closing brings up.
    m_boxes.clear();
    m_answer = BoxAnswer::Yes;

    Frame().close();
    EXPECT_TRUE(Frame().isVisible()) << "open until the format has ended";
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_EQ(EntryNames(AreaD()), (Names{"MP3", "VIDEO", "VOICE"}));
    for (const char* folder : {"MP3", "VIDEO", "VOICE"}) {
        EXPECT_TRUE(fs::is_directory(AreaD() / folder)) << folder;
        // The folders are there and empty: memo.wav is gone, so VOICE was made anew, and closing
        // did not cut the format short before its folders.
        EXPECT_EQ(EntryNames(AreaD() / folder), Names{}) << folder;
    }
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_EQ(m_boxes, (std::vector<Box>{{T("MESSAGE_CAPTION", "IDS_QUIT_WHILE_BUSY"),
                                          T("LOADSTRING", "IDS_MSG_STOP_AND_QUIT"),
                                          BoxIcon::Question, BoxButtons::YesNo}}))
        << "nothing more is said before the window closes";
}

TEST_F(OperationEndTest, ClosingWhenIdleAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Switched after the only assertion that can leave the test early, and back right after the
    // close, so the setting cannot leak into other tests.
    QApplication::setQuitOnLastWindowClosed(false);
    Frame().close();
    QApplication::setQuitOnLastWindowClosed(true);
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
}  // namespace kemo::app::test
