// SPDX-License-Identifier: MIT
// Rename, delete and new folder on the folder nodes of the PC tree, and its context menu.

#include <QLineEdit>
#include <QTreeWidget>

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// Drives rename, delete and new folder on tree nodes and checks the disk, the tree and the list
// beside it after each. SetUp creates docs and taken, starts the program and opens the root node
// so that both can be found. RenameDocs() selects docs, starts the rename command and types into
// the editor that opens; the successful rename and the refused ones share it. Tests look nodes up
// by path again after a change, since a path that is gone must give no node.
class PcTreeTest : public PcTest {
protected:
    void SetUp() override {
        WriteBytes(Pc("docs/inner/deep.txt"), "deep");
        WriteBytes(Pc("taken/x.txt"), "x");
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
        Tree().Tree()->currentItem()->setExpanded(true);
    }
    QTreeWidgetItem* Node(const fs::path& path) const {
        const auto nodes = Tree().FindNodesByPath(Q(path));
        return nodes.empty() ? nullptr : nodes.front();
    }
    QAbstractItemView* View() const { return Tree().Tree(); }
    // The ASSERT macros leave only this function, not the test that calls it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on after a rename that never
    // started.
    void RenameDocs(const QString& typed) {
        QTreeWidgetItem* docs = Node(Pc("docs"));
        ASSERT_NE(docs, nullptr);
        Tree().Tree()->setCurrentItem(docs);
        ASSERT_TRUE(Tree().OnCommand(cmd::kFileRename));
        ASSERT_NO_FATAL_FAILURE(TypeIntoEditor(View(), typed));
    }
};

TEST_F(PcTreeTest, RenameOfAFolderNodeRenamesTheFolderAndShowsIt) {
    ASSERT_NO_FATAL_FAILURE(RenameDocs(QStringLiteral("papers")));
    EXPECT_TRUE(m_boxes.empty());
    // The file two levels down proves that the whole folder moved and not just its name in the
    // tree.
    EXPECT_EQ(ReadBytes(Pc("papers/inner/deep.txt")), "deep");
    EXPECT_FALSE(fs::exists(Pc("docs")));
    QTreeWidgetItem* node = Node(Pc("papers"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("papers"));
    EXPECT_EQ(Node(Pc("docs")), nullptr);
    // The renamed folder was the one listed: the list shows it under its new path.
    EXPECT_EQ(Doc().GetPcPath(), Q(Pc("papers")));
    EXPECT_EQ(Shown(), (Names{"inner"}));
    // The node is opened first, then its child is looked up under the new path.
    node->setExpanded(true);
    EXPECT_NE(Node(Pc("papers/inner")), nullptr) << "the nodes below carry the new path";
}

// One name the rename refuses: what is typed, the key of the box caption, which the test resolves
// under MESSAGE_CAPTION, and the complete box text.
struct TreeRefusal {
    const char* typed;
    const char* caption;
    QString text;
};

// googletest finds this by argument lookup and prints the typed name in test output instead of the
// raw bytes of the struct.
void PrintTo(const TreeRefusal& r, std::ostream* out) {
    *out << '"' << r.typed << '"';
}

class PcTreeRenameRefusalTest : public PcTreeTest,
                                public ::testing::WithParamInterface<TreeRefusal> {};

TEST_P(PcTreeRenameRefusalTest, KeepsTheFolderAndEditsAgain) {
    const TreeRefusal& r = GetParam();
    ASSERT_NO_FATAL_FAILURE(RenameDocs(QString::fromUtf8(r.typed)));
    // Exactly one box: the refusal is reported once, although editing starts again behind it.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], (Box{Named("MESSAGE_CAPTION", r.caption), r.text}));
    EXPECT_EQ(EntryNames(Pc()), (Names{"docs", "taken"}));
    // For the typed name "taken" this shows that the existing folder was neither replaced nor
    // merged with docs.
    EXPECT_EQ(ReadBytes(Pc("taken/x.txt")), "x");
    ASSERT_NE(Node(Pc("docs")), nullptr);
    EXPECT_EQ(Node(Pc("docs"))->text(0), QStringLiteral("docs"));
    EXPECT_NE(OpenEditor(View()), nullptr) << "editing starts again";
}

// An empty name, one with a separator, the parent folder and a name already in use. The first
// three share the rename caption. The last has the error caption, and its text starts with the
// name itself: "taken" and then the message.
INSTANTIATE_TEST_SUITE_P(
    Names, PcTreeRenameRefusalTest,
    ::testing::Values(TreeRefusal{"", "IDS_RENAME", Named("ETC", "IDS_PLEASE_NAME_A_FILE")},
                      TreeRefusal{"a/b", "IDS_RENAME", Named("ETC", "IDS_NAME_NOT_ALLOWED")},
                      TreeRefusal{"..", "IDS_RENAME", Named("ETC", "IDS_NAME_NOT_ALLOWED")},
                      TreeRefusal{"taken", "IDS_ERROR_OCCURS_DURING_RENAMING",
                                  QStringLiteral("taken") +
                                      Named("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS")}));

TEST_F(PcTreeTest, DriveNodesAreNeitherRenamedNorDeleted) {
    QTreeWidgetItem* drive = Tree().Tree()->topLevelItem(0);
    Tree().Tree()->setCurrentItem(drive);
    CommandState state;
    ASSERT_TRUE(Tree().OnUpdateCommand(cmd::kFileRename, state));
    EXPECT_FALSE(state.enabled);
    Tree().OnUpdateCommand(cmd::kFileDelete, state);
    EXPECT_FALSE(state.enabled);
    // The commands are sent although they are disabled. The handler itself must do nothing: no
    // editor opens and no question appears.
    Tree().OnCommand(cmd::kFileRename);
    Tree().OnCommand(cmd::kFileDelete);
    EXPECT_EQ(OpenEditor(View()), nullptr);
    EXPECT_TRUE(m_boxes.empty());
    const auto items = SeeMenu([&] { Tree().OpenContextMenu(drive, QPoint(10, 10)); });
    const char* s = "TREE UP CONTEXT";
    // The comparison covers order, text and enabled state. A drive can still take a new folder and
    // show its properties.
    EXPECT_EQ(items, (std::vector<MenuItemSeen>{{Named(s, "ID_FOLDER_NEW"), true},
                                                {Named(s, "ID_FILE_RENAME"), false},
                                                {Named(s, "ID_FILE_DELETE"), false},
                                                {Named(s, "ID_INFORMATION"), true}}));
}

TEST_F(PcTreeTest, DeleteFromTheContextMenuAsksAndRemovesFolderNodeAndItem) {
    QTreeWidgetItem* docs = Node(Pc("docs"));
    ASSERT_NE(docs, nullptr);
    ChooseInMenu([&] { Tree().OpenContextMenu(docs, QPoint(10, 10)); },
                 Named("TREE UP CONTEXT", "ID_FILE_DELETE"));
    ASSERT_EQ(m_boxes.size(), 1u);
    // The text is the quoted name with the question, a blank line, then the note about the Trash.
    // Icon and buttons are compared as well.
    EXPECT_EQ(m_boxes[0],
              (Box{Named("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                   QStringLiteral("'docs' ") + Named("ETC", "IDS_DELETE_THE_ITEM") +
                       QStringLiteral("\n\n") + Named("ETC", "IDS_DELETE_GOES_TO_TRASH"),
                   BoxIcon::Question, BoxButtons::YesNo}));
    EXPECT_EQ(EntryNames(Pc()), (Names{"taken"}));
    EXPECT_EQ(EntryNames(TrashFiles()), (Names{"docs"})) << "the folder went to the Trash";
    EXPECT_EQ(Node(Pc("docs")), nullptr);
    EXPECT_EQ(Shown(), (Names{"taken"})) << "the list of the parent folder follows";
}

TEST_F(PcTreeTest, DeleteAnsweredNoKeepsTheFolder) {
    // Set before the command, because the question is answered while OnCommand() runs.
    m_answer = BoxAnswer::No;
    Tree().Tree()->setCurrentItem(Node(Pc("docs")));
    Tree().OnCommand(cmd::kFileDelete);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(ReadBytes(Pc("docs/inner/deep.txt")), "deep");
    EXPECT_NE(Node(Pc("docs")), nullptr);
}

TEST_F(PcTreeTest, NewFolderGoesUnderTheNodeAndIsNamedAtOnce) {
    QTreeWidgetItem* docs = Node(Pc("docs"));
    ASSERT_NE(docs, nullptr);
    ChooseInMenu([&] { Tree().OpenContextMenu(docs, QPoint(10, 10)); },
                 Named("TREE UP CONTEXT", "ID_FOLDER_NEW"));
    EXPECT_TRUE(m_boxes.empty());
    // The folder already exists under its default name while the editor is open. Typing a name is
    // then an ordinary rename of it.
    EXPECT_TRUE(fs::is_directory(Pc("docs/New Folder")));
    EXPECT_EQ(Doc().GetPcPath(), Q(Pc("docs"))) << "the node's folder is listed";
    EXPECT_EQ(Shown(), (Names{"inner", "New Folder"}));
    ASSERT_NO_FATAL_FAILURE(TypeIntoEditor(View(), QStringLiteral("Songs")));
    EXPECT_TRUE(m_boxes.empty());
    // The two orders differ on purpose of the check: EntryNames() puts the capital S before the
    // small i, while the list sorts without regard to case, so inner comes before Songs.
    EXPECT_EQ(EntryNames(Pc("docs")), (Names{"Songs", "inner"}));
    EXPECT_EQ(Shown(), (Names{"inner", "Songs"}));
}

}  // namespace
}  // namespace kemo::app::test
