// SPDX-License-Identifier: MIT
// The program follows the recorder being plugged in and pulled out while it is idle; during an
// operation it only notes the change and follows it once the operation has ended.
#include <QAction>
#include <QImage>
#include <QToolBar>
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/desktop/ToolbarIcons.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/RecorderWatcher.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceTreeView.h"

namespace kemo::app::test {
namespace {

// Plugs and unplugs a simulated recorder and checks how the window follows. Plug() and Unplug()
// change only the recorder; the program reacts when Watcher().Poll() compares it with what was
// last seen, so each change is followed by a poll. While idle, a poll fills or empties the panes,
// the header, the sizes and the toolbar picture at once. During an upload it only marks the change
// as pending, and a later poll carries it out.
class RecorderWatcherTest : public DeviceBrowserTest {
protected:
    RecorderWatcher& Watcher() {
        auto* watcher = Frame().findChild<RecorderWatcher*>();
        EXPECT_NE(watcher, nullptr);
        return *watcher;
    }
    // The header is put together from two texts, the device's name and its state, so both are
    // looked up in the running language.
    QString Connected() {
        return T("KEMO ROOT", "IDS_KEMO_DEVICE") + T("KEMO ROOT", "IDS_CONNECTED");
    }
    QString NotConnected() {
        return T("KEMO ROOT", "IDS_KEMO_DEVICE") + T("KEMO ROOT", "IDS_NOT_CONNECTED");
    }
};

TEST_F(RecorderWatcherTest, PulledWhileIdleEmptiesThePanesWithoutAMessage) {
    WriteBytes(AreaC() / "memo.txt", "hello");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(TopLabels().size(), 2u);
    ASSERT_EQ(TreeView().HeaderText(), Connected());

    Unplug();
    Watcher().Poll();

    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(TreeView().HeaderText(), NotConnected());
    EXPECT_TRUE(m_boxes.empty()) << "the user pulled the cable: nothing to tell";
    // A command that needs the card is switched off along with the panes.
    EXPECT_FALSE(Frame().Router().StateOf(cmd::kInitSdCard).enabled);
}

// The picture on the toolbar's check-connection button, as drawn.
QImage ConnectionPicture(CMainFrame& frame, const QString& caption) {
    for (QAction* action : frame.findChild<QToolBar*>()->actions()) {
        if (action->text() == caption) {
            return action->icon().pixmap(32, 32).toImage();
        }
    }
    return QImage();
}

// Drawn at 32 by 32 like the toolbar's picture, since images of different sizes never compare
// equal.
QImage Picture(const char* name) {
    return ToolbarIcon(QString::fromLatin1(name)).pixmap(32, 32).toImage();
}

TEST_F(RecorderWatcherTest, PulledWhileIdleLeavesNoSizesAndNoConnectedDot) {
    WriteBytes(AreaC() / "memo.txt", "hello");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(Frame().StatePaneText(3).startsWith(T("STATE WINDOW", "IDS_FREE_SPACE")));
    // Two empty images are equal, so a button that was not found has to be ruled out before the
    // pictures are compared.
    ASSERT_FALSE(ConnectionPicture(Frame(), T("TOOLBAR", "IDM_CHECK_CONNECT")).isNull());
    EXPECT_EQ(ConnectionPicture(Frame(), T("TOOLBAR", "IDM_CHECK_CONNECT")), Picture("connect"));

    Unplug();
    Watcher().Poll();

    for (int pane = 1; pane <= 3; ++pane) {
        EXPECT_EQ(Frame().StatePaneText(pane), QString()) << pane;
    }
    EXPECT_EQ(ConnectionPicture(Frame(), T("TOOLBAR", "IDM_CHECK_CONNECT")),
              Picture("connect-off"));

    // Plugging in again must restore the sizes and the picture, so the clearing is not a one-way
    // step.
    Plug();
    Watcher().Poll();
    EXPECT_TRUE(Frame().StatePaneText(3).startsWith(T("STATE WINDOW", "IDS_FREE_SPACE")));
    EXPECT_EQ(ConnectionPicture(Frame(), T("TOOLBAR", "IDM_CHECK_CONNECT")), Picture("connect"));
}

TEST_F(RecorderWatcherTest, PluggedInWhileIdleFillsThePanes) {
    WriteBytes(AreaC() / "memo.txt", "hello");
    Start start;
    start.recorder = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    ASSERT_EQ(Tree().topLevelItemCount(), 0);
    // Starting without a recorder may itself bring up a box, so only the boxes added later count.
    const std::size_t boxesAtStart = m_boxes.size();

    // The recorder was missing at the start and still is. A poll without a change must leave the
    // window alone.
    Watcher().Poll();
    EXPECT_EQ(Tree().topLevelItemCount(), 0) << "nothing changed, nothing done";

    Plug();
    Watcher().Poll();

    EXPECT_EQ(TopLabels(), (std::vector<QString>{"C:[System]", "D:[SDCard]"}));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"memo.txt"}));
    EXPECT_EQ(TreeView().HeaderText(), Connected());
    EXPECT_EQ(m_boxes.size(), boxesAtStart);
    EXPECT_TRUE(Frame().Router().StateOf(cmd::kInitSdCard).enabled);
}

TEST_F(RecorderWatcherTest, DepartureDuringAnUploadIsFollowedOnceTheUploadHasEnded) {
    // An upload copies from the recorder to the PC. The million bytes keep it running long enough
    // to pull the cable in the middle.
    WriteBytes(AreaC() / "long.bin", PatternBytes(1'000'000, 3));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The upload writes into this folder, which is empty now; that makes the check for a partial
    // file possible.
    Doc().SetPcPath(QString::fromStdString(PcFolder().string()));
    SelectInList({"long.bin"});
    ASSERT_TRUE(RunInList(cmd::kFileUpload));
    // Zero means an operation is running. Without this check the poll below might be testing the
    // idle case.
    ASSERT_EQ(Frame().m_bIdle, 0);

    Unplug();
    Watcher().Poll();
    EXPECT_TRUE(Watcher().ChangePending());
    // The upload still refers to what the panes show, and emptying them is left until it has
    // ended.
    EXPECT_EQ(TopLabels().size(), 2u) << "the panes stay while the upload runs";

    ASSERT_TRUE(TickUntilIdle());
    // The upload reports the loss itself, once it runs into the missing recorder.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_RECORDER_PULLED"));
    EXPECT_TRUE(EntryNames(PcFolder()).empty()) << "no partial file";

    // The change noted earlier is carried out by the first poll after the upload, which also
    // clears the pending mark.
    Watcher().Poll();
    EXPECT_FALSE(Watcher().ChangePending());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(TreeView().HeaderText(), NotConnected());
    // Still the one box from the upload: emptying the panes adds no second message about the same
    // cable.
    EXPECT_EQ(m_boxes.size(), 1u);
}

}  // namespace
}  // namespace kemo::app::test
