// SPDX-License-Identifier: MIT
// The program follows the recorder being plugged in and pulled out while it is idle; during an
// operation it only notes the change and follows it once the operation has ended.
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/RecorderWatcher.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceTreeView.h"

namespace kemo::app::test {
namespace {

class RecorderWatcherTest : public DeviceBrowserTest {
protected:
    RecorderWatcher& Watcher() {
        auto* watcher = Frame().findChild<RecorderWatcher*>();
        EXPECT_NE(watcher, nullptr);
        return *watcher;
    }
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
    EXPECT_FALSE(Frame().Router().StateOf(cmd::kInitSdCard).enabled);
}

TEST_F(RecorderWatcherTest, PluggedInWhileIdleFillsThePanes) {
    WriteBytes(AreaC() / "memo.txt", "hello");
    Start start;
    start.recorder = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    ASSERT_EQ(Tree().topLevelItemCount(), 0);
    const std::size_t boxesAtStart = m_boxes.size();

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
    WriteBytes(AreaC() / "long.bin", PatternBytes(1'000'000, 3));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Doc().SetPcPath(QString::fromStdString(PcFolder().string()));
    SelectInList({"long.bin"});
    ASSERT_TRUE(RunInList(cmd::kFileUpload));
    ASSERT_EQ(Frame().m_bIdle, 0);

    Unplug();
    Watcher().Poll();
    EXPECT_TRUE(Watcher().ChangePending());
    EXPECT_EQ(TopLabels().size(), 2u) << "the panes stay while the upload runs";

    ASSERT_TRUE(TickUntilIdle());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_NOTFILEUPLOAD"));
    EXPECT_TRUE(EntryNames(PcFolder()).empty()) << "no partial file";

    Watcher().Poll();
    EXPECT_FALSE(Watcher().ChangePending());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(TreeView().HeaderText(), NotConnected());
    EXPECT_EQ(m_boxes.size(), 1u);
}

}  // namespace
}  // namespace kemo::app::test
