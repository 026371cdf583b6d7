// SPDX-License-Identifier: MIT
// Rename, delete and new folder in the PC file list, and its context menus.

#include <unistd.h>
#include <QCoreApplication>
#include <QTest>

#include <optional>

#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "pcpane/PcFileOps.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// Drives the PC list's commands as a user would and checks the disk, the list, the tree and the
// message boxes after each one. The fixture starts the program on a small folder with two plain
// files, a hidden file and a nested folder, and the tests build on that known state. Commands go
// to the list directly, through the router or through a context menu, and names are typed into the
// label editor. A derived fixture repeats the menu checks while the frame refuses device work and
// again once it allows it.
class PcListTest : public PcTest {
protected:
    // The files are written before Start, so the first listing already has them. A failed
    // assertion here keeps the test body from running. The hidden file is on disk but not in the
    // list, which lets tests tell the two apart.
    void SetUp() override {
        WriteBytes(Pc("a.txt"), "alpha");
        WriteBytes(Pc("other.txt"), "other");
        WriteBytes(Pc(".hidden"), "hidden");
        WriteBytes(Pc("docs/inner/deep.txt"), "deep");
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
        ASSERT_EQ(Shown(), (Names{"docs", "a.txt", "other.txt"}));
    }
    QAbstractItemView* View() const { return List().DetailsView(); }
    // Renames a.txt through F2 and the label editor.
    void RenameByTyping(const QString& typed) {
        // Rename works on a single entry, so nothing else may be selected when this is called;
        // Select checks that by its count.
        Select({"a.txt"});
        ASSERT_TRUE(List().OnCommand(cmd::kFileRename));
        ASSERT_NO_FATAL_FAILURE(TypeIntoEditor(View(), typed));
    }
};

TEST_F(PcListTest, RenameThroughTheEditorRenamesOnDiskAndInTheList) {
    ASSERT_NO_FATAL_FAILURE(RenameByTyping(QStringLiteral("b.txt")));
    EXPECT_TRUE(m_boxes.empty());
    // EntryNames reads the disk and includes the hidden file, while Shown reads the list, which
    // leaves it out and puts folders first. The same entries therefore appear in a different order
    // in the two checks.
    EXPECT_EQ(EntryNames(Pc()), (Names{".hidden", "b.txt", "docs", "other.txt"}));
    EXPECT_EQ(ReadBytes(Pc("b.txt")), "alpha");
    EXPECT_EQ(Shown(), (Names{"docs", "b.txt", "other.txt"}));
    EXPECT_EQ(List().StatusText().left(5), QStringLiteral("b.txt"))
        << "the renamed item is selected";
}

TEST_F(PcListTest, RenameOfAFolderRelabelsItsTreeNode) {
    QTreeWidgetItem* pcNode = Tree().Tree()->currentItem();
    // The docs node can be found only once its parent is open, so without this the test could not
    // see it being relabelled.
    pcNode->setExpanded(true);
    ASSERT_EQ(Tree().FindNodesByPath(Q(Pc("docs"))).size(), 1u);
    Select({"docs"});
    ASSERT_TRUE(List().OnCommand(cmd::kFileRename));
    ASSERT_NO_FATAL_FAILURE(TypeIntoEditor(View(), QStringLiteral("papers")));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadBytes(Pc("papers/inner/deep.txt")), "deep");
    // The old path must find nothing and the new one exactly one node, which rules out both a
    // stale node and a second one beside it.
    EXPECT_TRUE(Tree().FindNodesByPath(Q(Pc("docs"))).empty());
    const auto renamed = Tree().FindNodesByPath(Q(Pc("papers")));
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0]->text(0), QStringLiteral("papers"));
}

// One typed name and the box it must bring up. The caption is only a key of the MESSAGE_CAPTION
// section, while text is the complete expected message.
struct Refusal {
    const char* typed;
    const char* caption;
    QString text;
};

void PrintTo(const Refusal& r, std::ostream* out) {
    *out << '"' << r.typed << '"';
}

class PcListRenameRefusalTest : public PcListTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PcListRenameRefusalTest, IsRefusedWithNothingChangedAndEditingAgain) {
    const Refusal& refusal = GetParam();
    ASSERT_NO_FATAL_FAILURE(RenameByTyping(QString::fromUtf8(refusal.typed)));
    // Pending events are run first, so that the box and the reopened editor have both had their
    // chance to appear.
    Settle();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], (Box{Named("MESSAGE_CAPTION", refusal.caption), refusal.text}));
    EXPECT_EQ(EntryNames(Pc()), (Names{".hidden", "a.txt", "docs", "other.txt"}));
    // The contents are read as well as the names, because a rename that replaced one of these
    // files would otherwise show only as a missing a.txt.
    EXPECT_EQ(ReadBytes(Pc("other.txt")), "other");
    EXPECT_EQ(ReadBytes(Pc(".hidden")), "hidden");
    EXPECT_EQ(Shown(), (Names{"docs", "a.txt", "other.txt"}));
    QLineEdit* edit = OpenEditor(View());
    ASSERT_NE(edit, nullptr) << "editing starts again";
}

// Three kinds of name are refused: an empty one, one that is a path or a dot entry, and one
// already taken. For a taken name the message starts with the name itself, so docs gives "docs"
// followed by "ETC/IDS_THE_SAME_FILE_NAME_EXISTS". A folder blocks the name just as a file does.
INSTANTIATE_TEST_SUITE_P(
    Names, PcListRenameRefusalTest,
    ::testing::Values(
        Refusal{"", "IDS_RENAME", Named("ETC", "IDS_PLEASE_NAME_A_FILE")},
        Refusal{"x/y", "IDS_RENAME", Named("ETC", "IDS_NAME_NOT_ALLOWED")},
        Refusal{"../a.txt", "IDS_RENAME", Named("ETC", "IDS_NAME_NOT_ALLOWED")},
        Refusal{".", "IDS_RENAME", Named("ETC", "IDS_NAME_NOT_ALLOWED")},
        Refusal{"..", "IDS_RENAME", Named("ETC", "IDS_NAME_NOT_ALLOWED")},
        Refusal{"other.txt", "IDS_RENAME",
                QStringLiteral("other.txt") + Named("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS")},
        Refusal{"docs", "IDS_RENAME",
                QStringLiteral("docs") + Named("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS")},
        // Not listed, but on disk: it is not replaced either.
        Refusal{".hidden", "IDS_RENAME",
                QStringLiteral(".hidden") + Named("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS")}));

// The name typed is on disk already, as the entry's own, so this case must be told apart from a
// name that is taken by another entry; no box may appear.
TEST_F(PcListTest, SameNameTypedChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(RenameByTyping(QStringLiteral("a.txt")));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(Pc()), (Names{".hidden", "a.txt", "docs", "other.txt"}));
}

// The box is answered with Yes, the fixture's default, so the deletion goes ahead without further
// setup.
TEST_F(PcListTest, DeleteAsksAndOnYesRemovesFileAndItem) {
    Select({"a.txt"});
    List().OnCommand(cmd::kFileDelete);
    ASSERT_EQ(m_boxes.size(), 1u);
    // For a single entry the question quotes its name, then a blank line sets off the note about
    // the Trash.
    EXPECT_EQ(m_boxes[0],
              (Box{Named("MESSAGE_CAPTION", "IDS_FILE_DELEDTED"),
                   QStringLiteral("'a.txt' ") + Named("ETC", "IDS_DELETE_THE_ITEM") +
                       QStringLiteral("\n\n") + Named("ETC", "IDS_DELETE_GOES_TO_TRASH"),
                   BoxIcon::Question, BoxButtons::YesNo}));
    EXPECT_EQ(EntryNames(Pc()), (Names{".hidden", "docs", "other.txt"}));
    EXPECT_EQ(ReadBytes(TrashFiles() / "a.txt"), "alpha") << "the file went to the Trash";
    EXPECT_EQ(Shown(), (Names{"docs", "other.txt"}));
    // Three entries were listed and one is gone, so with nothing selected the status text starts
    // with 2.
    EXPECT_EQ(List().StatusText().left(2), QStringLiteral("2 ")) << "the read-out counts again";
}

TEST_F(PcListTest, DeleteAnsweredNoKeepsEverything) {
    // The answer is set before the command, because the box is answered while the command is still
    // running.
    m_answer = BoxAnswer::No;
    Select({"a.txt", "docs"});
    List().OnCommand(cmd::kFileDelete);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(EntryNames(Pc()), (Names{".hidden", "a.txt", "docs", "other.txt"}));
    EXPECT_EQ(ReadBytes(Pc("docs/inner/deep.txt")), "deep");
    EXPECT_EQ(Shown(), (Names{"docs", "a.txt", "other.txt"}));
}

TEST_F(PcListTest, DeletePermanentlyOfSeveralRemovesFoldersWithTheirContents) {
    // A read-only file inside goes too; a link inside goes without what it points to.
    WriteBytes(Root() / "outside" / "keep.txt", "keep");
    fs::create_directory_symlink(Root() / "outside", Pc("docs/link"));
    WriteBytes(Pc("docs/ro.txt"), "ro");
    // Only the owner's read bit is left. On POSIX systems, removing a file depends on the rights
    // of its folder and not on its own, so the deletion must still succeed.
    fs::permissions(Pc("docs/ro.txt"), fs::perms::owner_read);
    Tree().Tree()->currentItem()->setExpanded(true);
    ASSERT_EQ(Tree().FindNodesByPath(Q(Pc("docs"))).size(), 1u);
    Select({"docs", "a.txt"});
    List().OnCommand(cmd::kFileDeletePermanently);
    // The count is that of the selected entries and not of what lies inside them: docs and a.txt
    // make 2, although docs holds several more. The catalog text "ETC/IDS_DELETE_A_FILE" has 21
    // characters, fewer than the 26 that are kept, so it appears whole.
    ASSERT_EQ(m_boxes.size(), 1u);
    // Language index 0: the first 26 bytes of the question, the count and "files?".
    EXPECT_EQ(m_boxes[0].text, Named("ETC", "IDS_DELETE_A_FILE") + QStringLiteral("2 files?") +
                                   QStringLiteral("\n\n") +
                                   Named("ETC", "IDS_DELETE_IS_PERMANENT"));
    EXPECT_EQ(EntryNames(TrashFiles()), Names{}) << "deleted for good, not put in the Trash";
    EXPECT_EQ(EntryNames(Pc()), (Names{".hidden", "other.txt"}));
    EXPECT_EQ(Shown(), (Names{"other.txt"}));
    // The folder behind the link lies outside the one deleted; if deletion followed links, this
    // file would be gone.
    EXPECT_EQ(ReadBytes(Root() / "outside" / "keep.txt"), "keep");
    EXPECT_TRUE(Tree().FindNodesByPath(Q(Pc("docs"))).empty()) << "its tree node goes too";
}

TEST_F(PcListTest, AFileThatCannotBeDeletedIsReportedAndStays) {
    // Nobody may delete nor change a file of a process's own /proc folder, whoever runs the test.
    const fs::path own = fs::path("/proc") / std::to_string(::getpid());
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(own));
    Select({"comm"});
    List().OnCommand(cmd::kFileDelete);
    // The first box is the usual question, answered with Yes, and the second reports the failure.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1], (Box{Named("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                               Named("ETC", "IDS_CAN'T_DELETE_THE_FILE")}));
    EXPECT_TRUE(fs::exists(own / "comm"));
    const auto shown = Shown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "comm"), shown.end());
}

TEST_F(PcListTest, NewFolderTakesTheFirstFreeNameAndIsNamedAtOnce) {
    fs::create_directory(Pc("New Folder"));
    fs::create_directory(Pc("New Folder(2)"));
    // The two folders were made after the list was filled, so it is read again before the command
    // runs.
    Doc().ReadPcFolder(Q(Pc()));
    Tree().Tree()->currentItem()->setExpanded(true);
    EXPECT_TRUE(List().OnCommand(cmd::kFolderNew));
    EXPECT_TRUE(m_boxes.empty());
    // "New Folder" and "New Folder(2)" are taken, so the next number is 3.
    EXPECT_TRUE(fs::is_directory(Pc("New Folder(3)")));
    EXPECT_EQ(Tree().FindNodesByPath(Q(Pc("New Folder(3)"))).size(), 1u) << "the tree shows it";
    // No rename command is sent here: the editor must already be open on the new folder, or there
    // is nothing to type into. Afterwards "New Folder(3)" is gone from the disk and Music stands
    // in its place.
    ASSERT_NO_FATAL_FAILURE(TypeIntoEditor(View(), QStringLiteral("Music")));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(Pc()), (Names{".hidden", "Music", "New Folder", "New Folder(2)", "a.txt",
                                       "docs", "other.txt"}));
    const auto shown = Shown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Music"), shown.end());
}

TEST_F(PcListTest, NewFolderWithAnEntrySelectedIsMadeInTheFolderShown) {
    Doc().ReadPcFolder(Q(Pc()));
    Select({"a.txt"});
    // The router hands commands to the active pane, so the list has to be made active before
    // Execute can reach it.
    Frame().Router().SetActivePane(&List());
    EXPECT_TRUE(Frame().Router().Execute(cmd::kFolderNew)) << "Ctrl+Shift+N, the menu, the toolbar";
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(fs::is_directory(Pc("New Folder")));
    EXPECT_FALSE(fs::exists(Pc("docs") / "New Folder"));
}

// The names already in the folder and the one that must be offered next.
struct NamingCase {
    Names existing;
    const char* expected;
};

void PrintTo(const NamingCase& c, std::ostream* out) {
    *out << c.expected;
}

class PcNewFolderNameTest : public PcTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(PcNewFolderNameTest, IsTheFirstFreeName) {
    // The program has to be running because the base name is a catalog text; the harness sets it
    // to "New Folder".
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const std::string& name : GetParam().existing) {
        WriteBytes(Pc(name), "");  // a file takes the name as well as a folder does
    }
    EXPECT_EQ(NextNewFolderName(Q(Pc())), QString::fromUtf8(GetParam().expected));
}

// Numbering starts at 2 and the lowest gap is used: with "New Folder" and "New Folder(3)" present
// the answer is "New Folder(2)". When only "New Folder(2)" exists, the plain name is still free
// and comes first.
INSTANTIATE_TEST_SUITE_P(
    Existing, PcNewFolderNameTest,
    ::testing::Values(NamingCase{{}, "New Folder"}, NamingCase{{"New Folder"}, "New Folder(2)"},
                      NamingCase{{"New Folder", "New Folder(2)"}, "New Folder(3)"},
                      NamingCase{{"New Folder", "New Folder(3)"}, "New Folder(2)"},
                      NamingCase{{"New Folder(2)"}, "New Folder"}));

TEST_F(PcListTest, NewFolderThatCannotBeMadeIsReportedAndAddsNothing) {
    // The kernel refuses new folders in /proc even to root, so the failure does not depend on who
    // runs the test.
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder("/proc"));
    const auto before = Shown();
    List().OnCommand(cmd::kFolderNew);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], (Box{Named("MESSAGE_CAPTION", "IDS_MAKE_A_NEW_FOLDER"),
                               Named("ETC", "IDS_CREATING_A_FOLDER_HAS_FAILED")}));
    EXPECT_FALSE(fs::exists("/proc/New Folder"));
    EXPECT_EQ(Shown(), before);
}

TEST_F(PcListTest, CommandsAreGreyedByTheSelection) {
    // One state object is passed to all the calls, so each update has to set the flag both ways; a
    // handler that only ever greyed would leave the earlier value standing.
    CommandState state;
    ASSERT_TRUE(List().OnUpdateCommand(cmd::kFolderNew, state));
    EXPECT_TRUE(state.enabled);
    List().OnUpdateCommand(cmd::kFileRename, state);
    EXPECT_FALSE(state.enabled);
    List().OnUpdateCommand(cmd::kFileDelete, state);
    EXPECT_FALSE(state.enabled);
    Select({"a.txt", "docs"});
    List().OnUpdateCommand(cmd::kFolderNew, state);
    EXPECT_TRUE(state.enabled) << "a new folder goes into the folder shown";
    // With two entries selected rename is greyed and delete is not, since only rename needs
    // exactly one entry.
    List().OnUpdateCommand(cmd::kFileRename, state);
    EXPECT_FALSE(state.enabled);
    List().OnUpdateCommand(cmd::kFileDelete, state);
    EXPECT_TRUE(state.enabled);
    Frame().m_bIdle = 0;  // a device operation runs
    List().OnUpdateCommand(cmd::kFileDelete, state);
    EXPECT_FALSE(state.enabled);
    // The flag is put back so that the program is idle again when the fixture shuts it down.
    Frame().m_bIdle = 1;
}

// A selection and which items it leaves enabled. The rename value also stands for the information
// item, and delete has no value because it is enabled in every row.
struct ItemMenuCase {
    std::vector<std::string> selected;
    bool rename;
    bool fileDownload;
    bool folderDownload;
};

class PcListItemMenuTest : public PcListTest, public ::testing::WithParamInterface<ItemMenuCase> {};

TEST_P(PcListItemMenuTest, ShowsItsTextsGreyedByTheSelection) {
    const ItemMenuCase& c = GetParam();
    Select(c.selected);
    const auto items = SeeMenu([this] { List().OpenContextMenu(QPoint(10, 10)); });
    const char* s = "LIST UP FILE CONTEXT";
    // Entries written with two values leave checked at its default, false, so they still demand
    // that the item has no mark.
    EXPECT_EQ(items, (std::vector<MenuItemSeen>{{Named(s, "ID_FILE_RENAME"), c.rename, false},
                                                {Named(s, "ID_FILE_DELETE"), true, false},
                                                {Named(s, "ID_FILE_DOWNLOAD"), c.fileDownload},
                                                {Named(s, "ID_FOLDER_DOWNLOAD"), c.folderDownload},
                                                // one item at a time, like rename
                                                {Named(s, "ID_INFORMATION"), c.rename}}));
}

// The file download needs files only and the folder download a folder, so a.txt together with docs
// greys both. Two files keep the file download but lose rename.
INSTANTIATE_TEST_SUITE_P(Selections, PcListItemMenuTest,
                         ::testing::Values(ItemMenuCase{{"a.txt"}, true, true, false},
                                           ItemMenuCase{{"docs"}, true, false, true},
                                           ItemMenuCase{{"a.txt", "other.txt"}, false, true, false},
                                           ItemMenuCase{{"a.txt", "docs"}, false, false, false}));

TEST_F(PcListTest, BackgroundMenuShowsViewAndSortMarksAndMakesAFolder) {
    // Sort key 2 must mark the kind item and view mode 1 the small icons, and no other item may
    // carry a mark. Nothing is selected, so the same call that opens the item menu opens the
    // background menu here.
    Doc().m_nPcSortKey = 2;
    List().SetViewMode(1);
    const auto items = SeeMenu([this] { List().OpenContextMenu(QPoint(10, 10)); });
    const char* s = "LIST UP BACK CONTEXT";
    EXPECT_EQ(items, (std::vector<MenuItemSeen>{
                         {Named(s, "ID_FOLDER_NEW"), true, false},
                         {Named(s, "ID_VIEW_LARGEICON"), true, false},
                         {Named(s, "ID_VIEW_SMALLICON"), true, true},
                         {Named(s, "ID_VIEW_LIST"), true, false},
                         {Named(s, "ID_VIEW_DETAILS"), true, false},
                         {Named(s, "IDS_SORT_ICON"), true, false},
                         {Named(s, "ID_SORT_NAME"), true, false},
                         {Named(s, "ID_SORT_SIZE"), true, false},
                         {Named(s, "ID_SORT_KIND"), true, true},
                         {Named(s, "ID_SORT_DATE"), true, false},
                         {Named(s, "ID_REFRESH_PC_LIST"), true, false},
                     }));
    ChooseInMenu([this] { List().OpenContextMenu(QPoint(10, 10)); }, Named(s, "ID_FOLDER_NEW"));
    EXPECT_TRUE(fs::is_directory(Pc("New Folder")));
    // The list was switched to view mode 1 above, so the editor has to open in the icon view and
    // not in the details view.
    EXPECT_NE(OpenEditor(List().IconView()), nullptr) << "its name is being edited";
}

// ---- the frame's gate ---------------------------------------------------------------------------

// What shuts the gate while the busy flag stays clear: a rename the recorder is still doing, a
// listing being read.
enum class Shut { Rename, Listing };

void PrintTo(Shut shut, std::ostream* out) {
    *out << (shut == Shut::Rename ? "Rename" : "Listing");
}

class PcGateTest : public PcListTest, public ::testing::WithParamInterface<Shut> {
protected:
    void SetUp() override {
        // The rename stays pending through the menus' own event loops, whose timer ticks each
        // take a little of the recorder's time.
        WriteBytes(Root() / "recorder" / "recorder.ini", "[Timing]\nPendingBusyMs=60000\n");
        // The base set-up starts the program, and Start loads the recorder's settings, so the new
        // file must be written before this call. It replaces the harness's 30 ms with 60000 ms.
        PcListTest::SetUp();
    }
    // Shuts the gate in the way the parameter names. The final checks establish the point of these
    // tests: m_bIdle still reads 1 while MayUseDevice says no, so code that looked at the flag
    // alone would let commands through.
    void ShutTheGate() {
        if (GetParam() == Shut::Rename) {
            WriteBytes(AreaD() / "memo.wav", "memo");
            ASSERT_TRUE(
                Frame().StartRename(QStringLiteral("D:\\memo.wav"), QStringLiteral("note.wav"), 0));
        } else {
            // The object is built in place and keeps the gate shut for as long as it lives.
            m_listing.emplace(Frame());
        }
        ASSERT_EQ(Frame().m_bIdle, 1);
        ASSERT_FALSE(Frame().MayUseDevice());
    }
    // Undoes either way of shutting the gate. The reset does nothing in the rename case, where
    // running the scheduler completes the operation instead; the minute the recorder needs passes
    // on the virtual clock and not in real time.
    void OpenTheGate() {
        m_listing.reset();
        ASSERT_TRUE(RunScheduler());
        ASSERT_TRUE(Frame().MayUseDevice());
    }
    std::vector<MenuItemSeen> ItemMenu() {
        return SeeMenu([this] { List().OpenContextMenu(QPoint(10, 10)); });
    }
    // The menu of the docs node; the end of an operation may have rebuilt the tree.
    std::vector<MenuItemSeen> TreeMenu() {
        // The node is opened on each call, because a rebuilt tree may have closed it and docs
        // would then not be found.
        Tree().Tree()->currentItem()->setExpanded(true);
        const auto docs = Tree().FindNodesByPath(Q(Pc("docs")));
        EXPECT_EQ(docs.size(), 1u);
        // A function that returns a value cannot use the ASSERT macros, so the count is only
        // expected above and this return keeps front() from being called on an empty result.
        if (docs.empty()) {
            return {};
        }
        return SeeMenu([this, &docs] { Tree().OpenContextMenu(docs.front(), QPoint(10, 10)); });
    }

    // Optional, so that a test can end the request at a chosen moment and not only when the
    // fixture is destroyed.
    std::optional<CMainFrame::RequestInFlight> m_listing;
};

TEST_P(PcGateTest, MenusAndKeysOfferOnlyWhatTheGateLetsRun) {
    const char* item = "LIST UP FILE CONTEXT";
    const char* tree = "TREE UP CONTEXT";
    // Builds the expected menu for a.txt with the gate open or shut. The folder download stays
    // greyed either way because a file is selected, and information stays enabled either way
    // because it does not need the gate.
    const auto itemMenu = [item](bool free) {
        return std::vector<MenuItemSeen>{{Named(item, "ID_FILE_RENAME"), free},
                                         {Named(item, "ID_FILE_DELETE"), free},
                                         {Named(item, "ID_FILE_DOWNLOAD"), free},
                                         {Named(item, "ID_FOLDER_DOWNLOAD"), false},
                                         {Named(item, "ID_INFORMATION"), true}};
    };
    const auto treeMenu = [tree](bool free) {
        return std::vector<MenuItemSeen>{{Named(tree, "ID_FOLDER_NEW"), free},
                                         {Named(tree, "ID_FILE_RENAME"), free},
                                         {Named(tree, "ID_FILE_DELETE"), free},
                                         {Named(tree, "ID_INFORMATION"), true}};
    };
    CommandRouter& router = Frame().Router();
    router.SetActivePane(&List());
    Select({"a.txt"});
    ASSERT_NO_FATAL_FAILURE(ShutTheGate());

    EXPECT_EQ(ItemMenu(), itemMenu(false));
    EXPECT_EQ(TreeMenu(), treeMenu(false));
    // With nothing selected, the next call to ItemMenu opens the background menu, whose first item
    // makes a folder.
    List().DetailsView()->clearSelection();
    const auto background = ItemMenu();
    ASSERT_FALSE(background.empty());
    EXPECT_EQ(background.front(),
              (MenuItemSeen{Named("LIST UP BACK CONTEXT", "ID_FOLDER_NEW"), false}));
    // Shift+Delete is shut as Delete is, whether the key or a menu sends it.
    Select({"a.txt"});
    // The command is tried through the router and then directly on both panes, so greying the menu
    // item is not enough to pass. Boxes are answered with Yes here, so a question that slipped
    // through would lead to a real deletion; the empty box list shows that the command stops
    // before asking.
    EXPECT_FALSE(router.StateOf(cmd::kFileDeletePermanently).enabled);
    EXPECT_FALSE(router.Execute(cmd::kFileDeletePermanently));
    List().OnCommand(cmd::kFileDeletePermanently);
    Tree().OnCommand(cmd::kFileDeletePermanently);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadBytes(Pc("a.txt")), "alpha");
    EXPECT_EQ(ReadBytes(Pc("docs/inner/deep.txt")), "deep");

    ASSERT_NO_FATAL_FAILURE(OpenTheGate());
    // The selection is the same as before, so what changed in the menus can only be due to the
    // gate.
    EXPECT_EQ(ItemMenu(), itemMenu(true));
    EXPECT_EQ(TreeMenu(), treeMenu(true));
    EXPECT_TRUE(router.StateOf(cmd::kFileDeletePermanently).enabled);
}

INSTANTIATE_TEST_SUITE_P(WhileTheRecorder, PcGateTest,
                         ::testing::Values(Shut::Rename, Shut::Listing),
                         [](const ::testing::TestParamInfo<Shut>& row) {
                             // These names complete the suite's prefix, so a failure reads as
                             // "while the recorder renames" or "while the recorder is listed".
                             return row.param == Shut::Rename ? "Renames" : "IsListed";
                         });

}  // namespace
}  // namespace kemo::app::test

namespace kemo::app::test {
namespace {
// In the icon views a click selects the entry for the commands too, not only its picture.
TEST_F(PcListTest, AClickOnAnIconSelectsItsEntryForTheCommands) {
    WriteBytes(Pc("zz.txt"), "z");
    List().ShowPcEntries();
    List().SetViewMode(0);
    // Pending events are handled first, so that the view is laid out before a position is taken
    // from it.
    QCoreApplication::processEvents();
    QAbstractItemView* view = List().IconView();
    // Row 0 is the first entry shown. Its rectangle is in viewport coordinates, which is why the
    // click goes to the viewport and not to the view.
    const QModelIndex first = view->model()->index(0, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    EXPECT_EQ(List().SelectedCount(), 1);
    // The count shows that the list knows of the click, and this check that the commands act on
    // it: delete is greyed while nothing is selected.
    EXPECT_TRUE(CommandEnabledIn(List(), cmd::kFileDelete));
}
}  // namespace
}  // namespace kemo::app::test
