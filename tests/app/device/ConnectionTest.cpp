// SPDX-License-Identifier: MIT
// The connection check (F9) and what every device command does when the recorder has gone.
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "recorder/FolderLock.h"

namespace kemo::app::test {
namespace {

using ConnectionTest = DeviceBrowserTest;

TEST_F(ConnectionTest, CheckWithoutRecorderEmptiesThePanesAndPlugInRebuildsThem) {
    MakeFolder(AreaC() / "VOICE");
    WriteBytes(AreaC() / "memo.txt", "hello");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Both panes must have something in them first, or finding them empty after the check would
    // prove nothing.
    ASSERT_EQ(TopLabels().size(), 2u);
    ASSERT_FALSE(ListNames().empty());

    Unplug();
    ASSERT_TRUE(Run(cmd::kCheckConnection));

    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(ListNames().empty());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("KEMO"));
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_NOTCONNETED"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    // The caption is two texts joined, the device name and its state; just the second part changes
    // between the two checks.
    EXPECT_EQ(TreeView().HeaderText(),
              T("KEMO ROOT", "IDS_KEMO_DEVICE") + T("KEMO ROOT", "IDS_NOT_CONNECTED"));

    Plug();
    ASSERT_TRUE(Run(cmd::kCheckConnection));

    // The count is still that of the first check, as the boxes are kept for the whole test.
    EXPECT_EQ(m_boxes.size(), 1u) << "no message when the recorder answers";
    EXPECT_EQ(TopLabels(), (std::vector<QString>{"C:[System]", "D:[SDCard]"}));
    // After the rebuild C: is current again, and the list shows its contents with the folder ahead
    // of the file. The tree shows VOICE alone, since files have no node there.
    EXPECT_EQ(Tree().currentItem(), Top(0));
    EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"VOICE"}));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"VOICE", "memo.txt"}));
    EXPECT_EQ(TreeView().HeaderText(),
              T("KEMO ROOT", "IDS_KEMO_DEVICE") + T("KEMO ROOT", "IDS_CONNECTED"));
}

TEST_F(ConnectionTest, ARecorderHeldByAnotherProgramIsSaidToBeInUseNotUnplugged) {
    WriteBytes(AreaC() / "memo.txt", "hello");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SelectInList({"memo.txt"});

    // Another program takes the recorder while the cable is out; it is plugged in again.
    Remove();
    int error = 0;
    // The lock is taken on the folder above C:, which stands for the recorder as a whole. It has
    // to be taken while the recorder is out, before Plug makes it reachable again.
    auto held = recorder::FolderLock::Take(AreaC().parent_path(), error);
    ASSERT_TRUE(held) << error;
    Plug();
    const QString inUse = T("LOADSTRING", "IDS_MSG_RECORDER_IN_USE");
    // An empty text would let the comparison with the box pass without showing that the user was
    // told anything.
    ASSERT_FALSE(inUse.isEmpty());
    ASSERT_TRUE(Run(cmd::kCheckConnection));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, inUse);
    EXPECT_EQ(TreeView().HeaderText(),
              T("KEMO ROOT", "IDS_KEMO_DEVICE") + T("KEMO ROOT", "IDS_IN_USE_ELSEWHERE"));
    EXPECT_EQ(Tree().topLevelItemCount(), 0);

    // Once the other program lets go, the recorder is the program's again.
    held.reset();
    // The recorder is plugged in anew after the lock is released, and the check then fills the
    // panes without a second box.
    Plug();
    ASSERT_TRUE(Run(cmd::kCheckConnection));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(TopLabels(), (std::vector<QString>{"C:[System]", "D:[SDCard]"}));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"memo.txt"}));
}

// Here no connection check comes first: the delete itself is what finds the recorder taken. The
// box then has the communication error caption, with the in-use text instead of the not-connected
// one.
TEST_F(ConnectionTest, ACommandOnARecorderHeldElsewhereSaysItIsInUse) {
    WriteBytes(AreaC() / "memo.txt", "hello");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SelectInList({"memo.txt"});
    Remove();
    int error = 0;
    // The lock lives until the end of the test, so the recorder is held during the command and all
    // the checks.
    const auto held = recorder::FolderLock::Take(AreaC().parent_path(), error);
    ASSERT_TRUE(held) << error;
    Plug();

    ASSERT_TRUE(RunInList(cmd::kFileDelete));

    // A single box means that the delete was not even asked about.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"));
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_RECORDER_IN_USE"));
    EXPECT_TRUE(fs::exists(AreaC() / "memo.txt"));
}

// A device command given after the cable was pulled, from the tree (with a folder of C: current
// when one is named) or from the list (with an item selected when one is named).
struct UnpluggedCase {
    // Also the last part of the test's name, so it must be unique and without spaces.
    const char* name;
    bool fromTree;
    int command;
    const char* chosen;  // or null
    // False for a command that empties the panes without a message.
    bool tellsTheUser;
};

void PrintTo(const UnpluggedCase& c, std::ostream* out) {
    *out << c.name;
}

class UnpluggedCommandTest : public DeviceBrowserTest,
                             public ::testing::WithParamInterface<UnpluggedCase> {};

// Runs one device command after the recorder is unplugged and checks that it stops at the
// connection check: no timer, no question, empty panes and unchanged folders on both sides.
TEST_P(UnpluggedCommandTest, ReportsTheLostConnectionBeforeSendingAnything) {
    const UnpluggedCase& c = GetParam();
    WriteBytes(AreaC() / "VOICE" / "take1.wav", "take one");
    WriteBytes(AreaC() / "memo.txt", "hello");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Gives the upload a target folder, so that the empty PC folder at the end is down to the lost
    // connection and not to a missing path.
    Doc().SetPcPath(QString::fromStdString(PcFolder().string()));
    if (c.chosen != nullptr && c.fromTree) {
        Tree().setCurrentItem(Child(Top(0), QString::fromUtf8(c.chosen)));
        // Makes sure that the tree command has its folder: for VOICE the path is C:\VOICE.
        ASSERT_EQ(Doc().GetDevicePath(), QStringLiteral("C:\\") + QString::fromUtf8(c.chosen));
    } else if (c.chosen != nullptr) {
        SelectInList({QString::fromUtf8(c.chosen)});
        ASSERT_EQ(List().SelectedCount(), 1);
    }
    // These three start out enabled, so finding them disabled at the end is a change made by the
    // failed command.
    for (int id : {cmd::kInitSdCard, cmd::kFirmwareUpdate, cmd::kInitSystem}) {
        ASSERT_TRUE(Frame().Router().StateOf(id).enabled) << id;
    }
    ASSERT_TRUE(m_boxes.empty());

    Unplug();
    // True means that the command was accepted and handled, although it changed nothing on the
    // recorder.
    EXPECT_TRUE(c.fromTree ? RunInTree(c.command) : RunInList(c.command)) << "the command ran";
    EXPECT_FALSE(Frame().TimerActive()) << "no operation was started";

    if (c.tellsTheUser) {
        // Exactly one box: a delete question ahead of the connection check would make it two.
        ASSERT_EQ(m_boxes.size(), 1u) << "no question before the check";
        EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"));
        EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_NOTCONNETED"));
        EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    } else {
        EXPECT_TRUE(m_boxes.empty());
    }
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(Frame().m_bConnected, 0);
    for (int id : {cmd::kInitSdCard, cmd::kFirmwareUpdate, cmd::kInitSystem}) {
        EXPECT_FALSE(Frame().Router().StateOf(id).enabled) << id;
    }
    // Nothing was deleted, renamed or created on the recorder, and the PC folder has received no
    // file.
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"VOICE", "memo.txt"}));
    EXPECT_EQ(EntryNames(AreaC() / "VOICE"), (std::vector<std::string>{"take1.wav"}));
    EXPECT_TRUE(EntryNames(PcFolder()).empty());
}

// The two new-folder rows name no item, as the command works in the current folder. From the list
// it is silent, from the tree it reports the lost connection.
INSTANTIATE_TEST_SUITE_P(
    Commands, UnpluggedCommandTest,
    ::testing::Values(UnpluggedCase{"ListDelete", false, cmd::kFileDelete, "memo.txt", true},
                      UnpluggedCase{"ListUpload", false, cmd::kFileUpload, "memo.txt", true},
                      UnpluggedCase{"ListRename", false, cmd::kFileRename, "memo.txt", true},
                      // The one command that only empties the panes.
                      UnpluggedCase{"ListNewFolder", false, cmd::kFolderNew, nullptr, false},
                      UnpluggedCase{"TreeDelete", true, cmd::kFileDelete, "VOICE", true},
                      UnpluggedCase{"TreeRename", true, cmd::kFileRename, "VOICE", true},
                      UnpluggedCase{"TreeNewFolder", true, cmd::kFolderNew, nullptr, true},
                      UnpluggedCase{"TreeUpOneLevel", true, cmd::kFolderUp, "VOICE", true}),
    [](const ::testing::TestParamInfo<UnpluggedCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace kemo::app::test
