// SPDX-License-Identifier: MIT
// The recorder's folder tree: its storage nodes at start-up, the expand buttons the probe gives,
// and what selecting the SD card without a card does.
#include <QLineEdit>
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"

namespace kemo::app::test {
namespace {

using DeviceTreeTest = DeviceBrowserTest;

// VOICE is made before MP3, so the MP3, VOICE order expected in both panes is not the order of
// creation. memo.txt must appear in the list only, because the tree holds folders and no files.
TEST_F(DeviceTreeTest, ConnectedStartShowsBothStoragesWithTheSystemOneListed) {
    MakeFolder(AreaC() / "VOICE");
    MakeFolder(AreaC() / "MP3");
    WriteBytes(AreaC() / "memo.txt", "hello");
    // An ASSERT that fails inside a helper only leaves that helper. The wrapper ends the test as
    // well, so Top(0) below is not used on a program that failed to start.
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    EXPECT_EQ(TopLabels(), (std::vector<QString>{"C:[System]", "D:[SDCard]"}));
    EXPECT_EQ(Tree().currentItem(), Top(0));
    EXPECT_TRUE(Top(0)->isExpanded());
    EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"MP3", "VOICE"}));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"MP3", "VOICE", "memo.txt"}));
    // A storage root is written without a trailing backslash, while a folder below it reads like
    // C:\VOICE.
    EXPECT_EQ(Doc().GetDevicePath(), QStringLiteral("C:"));
    EXPECT_EQ(TreeView().HeaderText(),
              T("KEMO ROOT", "IDS_KEMO_DEVICE") + T("KEMO ROOT", "IDS_CONNECTED"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DeviceTreeTest, StartWithoutRecorderLeavesTheTreeEmpty) {
    Start start;
    start.recorder = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));

    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(TreeView().HeaderText(),
              T("KEMO ROOT", "IDS_KEMO_DEVICE") + T("KEMO ROOT", "IDS_NOT_CONNECTED"));
    // The check above builds its expectation from the same kind of lookup the program uses, so a
    // wrong string could match itself. The literal pins the English text, including the space
    // between the two parts.
    EXPECT_EQ(TreeView().HeaderText(), QStringLiteral("KEMO Recorder (not connected)"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DeviceTreeTest, ExpandButtonsSitExactlyOnFoldersWithSubfolders) {
    // ALPHA has one subfolder, BETA only a file, and GAMMA three subfolders beside a file. That
    // separates "has a subfolder" from "is not empty", and one placeholder from a full set of
    // children.
    MakeFolder(AreaC() / "ALPHA" / "INNER");
    WriteBytes(AreaC() / "BETA" / "only-a-file.txt", "x");
    MakeFolder(AreaC() / "GAMMA" / "G1" / "DEEP");
    MakeFolder(AreaC() / "GAMMA" / "G2");
    MakeFolder(AreaC() / "GAMMA" / "G3");
    WriteBytes(AreaC() / "GAMMA" / "g.txt", "y");
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    QTreeWidgetItem* system = Top(0);
    ASSERT_EQ(ChildLabels(system), (std::vector<QString>{"ALPHA", "BETA", "GAMMA"}));
    QTreeWidgetItem* alpha = Child(system, "ALPHA");
    QTreeWidgetItem* beta = Child(system, "BETA");
    QTreeWidgetItem* gamma = Child(system, "GAMMA");
    // Before any expansion each folder holds one placeholder exactly when it has a subfolder.
    EXPECT_EQ(ChildLabels(alpha), (std::vector<QString>{"INNER"}));
    EXPECT_EQ(beta->childCount(), 0);
    // One child for three subfolders: this is the placeholder, so GAMMA has not been filled yet.
    EXPECT_EQ(gamma->childCount(), 1);
    EXPECT_EQ(Top(1)->childCount(), 0) << "an empty SD card has no expand button";
    EXPECT_FALSE(gamma->isExpanded());

    // Qt signals the expansion before setExpanded returns, so the real children can be checked
    // straight away. Only the nodes below GAMMA change, and the gamma pointer stays usable.
    gamma->setExpanded(true);

    ASSERT_EQ(ChildLabels(gamma), (std::vector<QString>{"G1", "G2", "G3"}));
    // The new nodes follow the same rule one level further down: G1 shows an expand button because
    // of DEEP, while G2 and G3 have nothing to expand.
    EXPECT_EQ(ChildLabels(Child(gamma, "G1")), (std::vector<QString>{"DEEP"}));
    EXPECT_EQ(Child(gamma, "G2")->childCount(), 0);
    EXPECT_EQ(Child(gamma, "G3")->childCount(), 0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DeviceTreeTest, SelectingAFolderBelowAClosedOneOpensItAndListsTheFolder) {
    MakeFolder(AreaC() / "ALPHA" / "INNER" / "DEEP");
    WriteBytes(AreaC() / "ALPHA" / "INNER" / "memo.wav", "memo");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QTreeWidgetItem* alpha = Child(Top(0), "ALPHA");
    ASSERT_FALSE(alpha->isExpanded());
    QTreeWidgetItem* inner = Child(alpha, "INNER");
    ASSERT_NE(inner, nullptr);

    // Opening ALPHA reads its children anew: the node asked for is replaced on the way.
    Tree().SelectNode(inner);

    EXPECT_TRUE(alpha->isExpanded());
    ASSERT_NE(Tree().currentItem(), nullptr);
    EXPECT_EQ(Tree().GetNodePath(Tree().currentItem()), QStringLiteral("C:\\ALPHA\\INNER"));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"DEEP", "memo.wav"}));
}

TEST_F(DeviceTreeTest, RightClickedNodeThatACollapseRemovesIsNoLongerActedOn) {
    MakeFolder(AreaC() / "ALPHA" / "INNER" / "DEEP");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QTreeWidgetItem* alpha = Child(Top(0), "ALPHA");
    Tree().setCurrentItem(alpha);
    alpha->setExpanded(true);
    // INNER is looked up only after the expansion, because until then ALPHA holds just a
    // placeholder.
    QTreeWidgetItem* inner = Child(alpha, "INNER");
    ASSERT_NE(inner, nullptr);
    inner->setExpanded(true);
    QTreeWidgetItem* deep = Child(inner, "DEEP");
    ASSERT_NE(deep, nullptr);
    const MenuSeen menu = SeeMenu([&] { Tree().OpenContextMenu(deep, QPoint(10, 10)); });
    ASSERT_TRUE(menu.opened);
    ASSERT_EQ(Tree().ContextNode(), deep) << "a menu left without a choice keeps its node";

    alpha->setExpanded(false);  // re-read: the nodes below ALPHA are made anew

    // The collapse has deleted deep and inner, so neither pointer may be followed from here on. A
    // remembered context node that was not cleared would dangle in the same way.
    EXPECT_EQ(Tree().ContextNode(), nullptr);
    // With no context node left, the rename falls back to the current node, which has been ALPHA
    // since before the expansion. The text in the editor shows which node was taken.
    ASSERT_TRUE(RunInTree(cmd::kFileRename));
    QLineEdit* editor = OpenEditor(&Tree());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("ALPHA")) << "the current node is acted on";
}

TEST_F(DeviceTreeTest, SelectingAfterAnUnplugEmptiesThePanesOnlyTheFirstTime) {
    MakeFolder(AreaC() / "VOICE");
    MakeFolder(AreaC() / "MP3");
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    // Pulling the recorder changes nothing in the panes by itself. The selection that follows has
    // to talk to the recorder and so finds it gone.
    Unplug();
    Tree().setCurrentItem(Child(Top(0), "VOICE"));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_KEMO_CONNECTION_CHECK"));
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_NOTCONNETED"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(ListNames().empty());

    // The first failure removed all nodes, so the connection check has to fill the tree again
    // before VOICE can be looked up and selected a second time.
    Plug();
    ASSERT_TRUE(Run(cmd::kCheckConnection));
    ASSERT_EQ(TopLabels().size(), 2u);
    Unplug();
    Tree().setCurrentItem(Child(Top(0), "VOICE"));

    EXPECT_EQ(m_boxes.size(), 1u) << "told once per run of the program";
    EXPECT_EQ(TopLabels().size(), 2u);
    // VOICE is empty, so MP3 and VOICE can only be the earlier listing of C:, left standing after
    // the second failure.
    EXPECT_EQ(ListNames(), (std::vector<QString>{"MP3", "VOICE"}));
}

TEST_F(DeviceTreeTest, SelectingTheSdCardWithoutACardReturnsToTheSystemStorage) {
    MakeFolder(AreaC() / "VOICE");
    // Removing the folder behind D: stands for a recorder with no card in it. The D: node is still
    // shown, and the missing card is noticed only when that node is selected.
    fs::remove_all(AreaD());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(TopLabels().size(), 2u);
    ASSERT_TRUE(m_boxes.empty());

    Tree().setCurrentItem(Top(1));

    // Going back to the system storage is itself a change of selection, and it must not bring up a
    // second box.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_SD_MEMORY_CARD_INSERT"));
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_SD_NOT_INSERTED"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(Tree().currentItem(), Top(0));
    EXPECT_EQ(Tree().currentItem()->text(0), QStringLiteral("C:[System]"));
    EXPECT_EQ(Doc().GetDevicePath(), QStringLiteral("C:"));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"VOICE"}));
    EXPECT_EQ(Top(1)->childCount(), 0);
}

}  // namespace
}  // namespace kemo::app::test
