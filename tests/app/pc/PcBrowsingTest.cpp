// SPDX-License-Identifier: MIT
// Finding one's way on the PC side: opening folders, going up, sorting by a column, the tree's
// selection as nodes open and close, F5, hidden entries, the caption and a refused rename.

#include <unistd.h>

#include <fstream>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/windows/SizeFormat.h"
#include "devicepane/DeviceListView.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// Mouse clicks, keys and menu commands are sent to the PC tree and list, and the tests check that
// three things agree afterwards: the path in the document, the folder selected in the tree and the
// names in the list. Every test starts with the same small folder on screen, holding the folders A
// and b and the files B.TXT and c.txt. Tests that run up, refresh or rename set the active pane
// first. Files a test adds later appear only once the folder is read again, which several tests
// use to tell whether a reading took place.
class PcBrowsingTest : public PcTest {
protected:
    // The two files differ in size and date so that the columns order them differently: c.txt is
    // smaller, with 3 bytes against 10, but newer. Everything is written before Start and
    // ShowPcFolder, so the first listing has it all.
    void SetUp() override {
        fs::create_directories(Pc("b"));
        WriteBytes(Pc("A/inner/deep.txt"), "deep");
        WriteBytes(Pc("c.txt"), "ccc");
        WriteBytes(Pc("B.TXT"), "bbbbbbbbbb");
        // The time is set as local time, so the date column shows these very digits in any time
        // zone.
        SetLocalModificationTime(Pc("B.TXT"), 2004, 3, 5, 7, 8, 9);
        SetLocalModificationTime(Pc("c.txt"), 2010, 1, 1, 0, 0, 0);
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
    }
    QTreeView* Details() const { return List().DetailsView(); }
    // Rows move with every sort, so a row is looked up by its name each time it is needed. The
    // index returned is good only until the model changes, and is invalid if no row has the name.
    QModelIndex Row(const std::string& name) const {
        const QStandardItemModel* model = List().Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row, 0)->text() == QString::fromStdString(name)) {
                return model->index(row, 0);
            }
        }
        return {};
    }
    // A name that is not listed gives the same empty string as an empty cell.
    QString Cell(const std::string& name, int column) const {
        const QModelIndex index = Row(name);
        return index.isValid() ? index.siblingAtColumn(column).data().toString() : QString();
    }
    // The position comes from the header itself, so it is right for any column width and scroll
    // offset. The few pixels keep the click off the very edge, where a header is dragged to resize
    // a column.
    void ClickHeader(int column) {
        QHeaderView* header = Details()->header();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }
    CommandRouter& Router() const { return Frame().Router(); }
    // The names are sorted because the order in which a view reports its selection is not what the
    // tests are about. The order is by bytes, capitals before small letters.
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        for (const QString& path : List().SelectedPaths()) {
            names.push_back(fs::path(path.toStdString()).filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PcBrowsingTest, NamesAreSortedWithFoldersFirstIgnoringCase) {
    EXPECT_EQ(Shown(), (Names{"A", "b", "B.TXT", "c.txt"}));
}

// An empty list of files means that their order is not checked, only that the folders lead.
struct HeaderCase {
    int column;
    Names files;  // after the two folders
};

void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << "column " << c.column;
}

class PcHeaderSortTest : public PcBrowsingTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(PcHeaderSortTest, AClickOnTheHeaderSortsByItsColumnWithFoldersFirst) {
    const HeaderCase& c = GetParam();
    // The list starts out sorted by name, so a click on that column would not show a change of
    // column. Sorting by size first makes it one.
    if (c.column == 0) {
        ClickHeader(1);  // away from the name order first
    }
    ClickHeader(c.column);
    EXPECT_EQ(Doc().m_nPcSortKey, c.column);
    // The sort commands must have consecutive numbers in the order of the columns, since the
    // column is added to the first of them.
    EXPECT_TRUE(Router().StateOf(cmd::kSortNamePc + c.column).checked) << "the menu's mark moves";
    const Names shown = Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ((Names{shown[0], shown[1]}), (Names{"A", "b"})) << "folders first";
    if (!c.files.empty()) {
        EXPECT_EQ((Names{shown[2], shown[3]}), c.files);
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, PcHeaderSortTest,
                         ::testing::Values(HeaderCase{0, {"B.TXT", "c.txt"}},
                                           HeaderCase{1, {"c.txt", "B.TXT"}},
                                           HeaderCase{2, {}},  // TXT and txt are one type
                                           HeaderCase{3, {"B.TXT", "c.txt"}}));

TEST_F(PcBrowsingTest, ASortOrAViewChangeKeepsTheSelectionAndDoesNotReadTheFolder) {
    Select({"b", "c.txt"});
    // This file is a marker: any new reading of the folder during the steps below would bring it
    // into the list.
    WriteBytes(Pc("later.txt"), "made after the folder was listed");
    ClickHeader(1);
    EXPECT_EQ(Selected(), (Names{"b", "c.txt"}));
    Router().Execute(cmd::kSortDatePc);
    EXPECT_EQ(Selected(), (Names{"b", "c.txt"}));
    Router().Execute(cmd::kViewListPc);
    EXPECT_EQ(Selected(), (Names{"b", "c.txt"}));
    Router().Execute(cmd::kViewDetailsPc);
    EXPECT_EQ(Selected(), (Names{"b", "c.txt"}));
    const Names shown = Shown();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "later.txt"), shown.end())
        << "the folder was not read again";
}

TEST_F(PcBrowsingTest, SizeIsEmptyForNoBytesAndTheDateHasSecondsAfterTwoBlanks) {
    WriteBytes(Pc("empty.wav"), "");
    WriteBytes(Pc("one.wav"), "1");
    // The two files were made after SetUp had listed the folder, so it is read again before their
    // cells are looked at.
    Doc().ReadPcFolder(Q(Pc()));
    EXPECT_EQ(Cell("empty.wav", 1), QString());
    EXPECT_EQ(Cell("one.wav", 1), FormatSize(1));
    EXPECT_EQ(Cell("b", 1), QString());
    EXPECT_EQ(Cell("B.TXT", 3), QStringLiteral("2004-03-05  07:08:09"));
}

TEST_F(PcBrowsingTest, AFileOfFiveGigabytesShowsItsSizeInTheListAndTheStrip) {
    // Sparse: it takes no room on the disk.
    { std::ofstream(Pc("huge.bin"), std::ios::binary); }
    // 5 << 30 is 5368709120, more than 32 bits hold. Cut to 32 bits it would be 1073741824 and
    // show as one gigabyte. The ull suffix keeps the shift itself from overflowing an int.
    fs::resize_file(Pc("huge.bin"), 5ull << 30);
    Doc().ReadPcFolder(Q(Pc()));
    EXPECT_EQ(Cell("huge.bin", 1), QStringLiteral("5.0 GB"));
    ASSERT_NO_FATAL_FAILURE(Select({"huge.bin"}));
    EXPECT_TRUE(List().StatusText().contains(QStringLiteral("5.0 GB")))
        << List().StatusText().toStdString();
}

TEST_F(PcBrowsingTest, DoubleClickOpensAFolderInListAndTree) {
    // The row must be in view first, since the click goes to a point of the viewport.
    Details()->scrollTo(Row("A"));
    const QPoint where = Details()->visualRect(Row("A")).center();
    // The double-click of a user: a click, and a second one soon after.
    QTest::mouseClick(Details()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(Details()->viewport(), Qt::LeftButton, {}, where);
    EXPECT_EQ(QDir::cleanPath(Doc().GetPcPath()), Q(Pc("A")));
    EXPECT_EQ(Shown(), Names{"inner"});
    EXPECT_EQ(Tree().SelectedFolder(), Q(Pc("A"))) << "the tree follows";
}

// Enter on a file leaves the path as it was, and Enter on b opens it. cleanPath removes a
// separator at the end, so that the folders are compared and not the way their paths are written.
TEST_F(PcBrowsingTest, EnterOpensTheCurrentFolderAndAFileStaysShut) {
    Details()->setFocus();
    Details()->setCurrentIndex(Row("c.txt"));
    QTest::keyClick(Details(), Qt::Key_Return);
    EXPECT_EQ(QDir::cleanPath(Doc().GetPcPath()), Q(Pc()));
    Details()->setCurrentIndex(Row("b"));
    QTest::keyClick(Details(), Qt::Key_Return);
    EXPECT_EQ(QDir::cleanPath(Doc().GetPcPath()), Q(Pc("b")));
    EXPECT_EQ(Shown(), Names{});
}

TEST_F(PcBrowsingTest, UpFromTheListGoesToTheFolderAbove) {
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc("A/inner")));
    Router().SetActivePane(&List());
    EXPECT_TRUE(Router().StateOf(cmd::kFolderUp).enabled);
    ASSERT_TRUE(Router().Execute(cmd::kFolderUp));
    EXPECT_EQ(QDir::cleanPath(Doc().GetPcPath()), Q(Pc("A")));
    EXPECT_EQ(Tree().SelectedFolder(), Q(Pc("A")));
    EXPECT_EQ(Shown(), Names{"inner"});
    // The same command is asked about once more with the root of the file system on screen.
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder("/"));
    EXPECT_FALSE(Router().StateOf(cmd::kFolderUp).enabled) << "nothing is above the root";
}

TEST_F(PcBrowsingTest, ExpandingAndCollapsingANodeSelectsIt) {
    // A lies below the node of the folder shown, so that node is opened before A is looked for.
    Tree().Tree()->currentItem()->setExpanded(true);
    const auto nodes = Tree().FindNodesByPath(Q(Pc("A")));
    ASSERT_EQ(nodes.size(), 1u);
    QTreeWidgetItem* a = nodes[0];
    a->setExpanded(true);
    EXPECT_EQ(Tree().Tree()->currentItem(), a);
    EXPECT_EQ(Shown(), Names{"inner"});
    // The selection now lies below A, so closing A would hide it. The pointer a is used again
    // afterwards, which relies on the tree keeping its items when another folder is shown.
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc("A/inner")));
    a->setExpanded(false);
    EXPECT_EQ(Tree().Tree()->currentItem(), a) << "the selection does not stay out of sight";
    EXPECT_EQ(QDir::cleanPath(Doc().GetPcPath()), Q(Pc("A")));
    EXPECT_EQ(Shown(), Names{"inner"});
}

// inner disappears without the program being told, and the refresh climbs from it to A, which
// still exists. new.txt in the list shows that A was really read and not just selected.
TEST_F(PcBrowsingTest, RefreshAfterTheSelectedFolderWasRemovedShowsItsNearestParent) {
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc("A/inner")));
    fs::remove_all(Pc("A/inner"));
    WriteBytes(Pc("A/new.txt"), "new");
    Router().SetActivePane(&Tree());
    ASSERT_TRUE(Router().Execute(cmd::kRefresh));
    EXPECT_EQ(Tree().SelectedFolder(), Q(Pc("A")));
    // A stays expanded although inner was the only folder in it.
    EXPECT_TRUE(Tree().Tree()->currentItem()->isExpanded());
    EXPECT_EQ(QDir::cleanPath(Doc().GetPcPath()), Q(Pc("A")));
    EXPECT_EQ(Shown(), Names{"new.txt"});
}

TEST_F(PcBrowsingTest, RefreshKeepsAFolderThatIsStillThere) {
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc("A/inner")));
    // The new file proves that the refresh read the folder again while the selection stayed where
    // it was.
    WriteBytes(Pc("A/inner/more.txt"), "more");
    Router().SetActivePane(&Tree());
    ASSERT_TRUE(Router().Execute(cmd::kRefresh));
    EXPECT_EQ(Tree().SelectedFolder(), Q(Pc("A/inner")));
    EXPECT_EQ(Shown(), (Names{"deep.txt", "more.txt"}));
}

// Drops root's rights for a while: they would pass every permission test.
class ScopedUnprivileged {
public:
    // Only the effective user id changes, so the process can take root back later. For any other
    // user nothing is done, as the permissions already apply. EXPECT is used because GoogleTest's
    // ASSERT cannot be used in a constructor or destructor.
    ScopedUnprivileged() : m_wasRoot(::geteuid() == 0) {
        if (m_wasRoot) {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~ScopedUnprivileged() {
        if (m_wasRoot) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    // A second object would give root back while the first is still meant to do without it.
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;

private:
    // Kept from the start, because by the time of the destructor geteuid no longer returns 0.
    bool m_wasRoot;
};

// The editor is opened while everything is still allowed. Then the folder is locked and the rights
// are dropped just for the typing that carries out the rename.
TEST_F(PcBrowsingTest, ARenameRefusedForWantOfPermissionSaysSo) {
    Tree().Tree()->currentItem()->setExpanded(true);
    QTreeWidgetItem* a = Tree().FindNodesByPath(Q(Pc("A"))).at(0);
    Tree().Tree()->setCurrentItem(a);
    Router().SetActivePane(&Tree());
    ASSERT_TRUE(Router().Execute(cmd::kFileRename));
    // Renaming A changes an entry of the folder that holds it, so it is this folder that loses its
    // write permission and not A.
    fs::permissions(Pc(), fs::perms::owner_read | fs::perms::owner_exec);
    // Without root's rights the language file must still be readable, the folder not writable.
    fs::permissions(Root(), fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    {
        // Root's rights come back at the end of this block, before the permissions are set again
        // and the results are checked.
        const ScopedUnprivileged unprivileged;
        ASSERT_NO_FATAL_FAILURE(TypeIntoEditor(Tree().Tree(), QStringLiteral("Z")));
    }
    // The owner can write again, so the files can be removed after the test.
    fs::permissions(Pc(), fs::perms::owner_all);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], (Box{Named("MESSAGE_CAPTION", "IDS_ERROR_OCCURS_DURING_RENAMING"),
                               QStringLiteral("A") + Named("ETC", "IDS_RENAME_NOT_PERMITTED")}));
    EXPECT_TRUE(fs::is_directory(Pc("A")));
    EXPECT_FALSE(fs::exists(Pc("Z")));
    // The node shows the old name again, not the one that was typed.
    EXPECT_EQ(a->text(0), QStringLiteral("A"));
    EXPECT_EQ(OpenEditor(Tree().Tree()), nullptr) << "another name would not help";
}

// Three things are hidden: a file, a folder, and the only folder inside the ordinary folder b. The
// tree and the list have to treat them alike, before the command, after it and after a second one.
TEST_F(PcBrowsingTest, HiddenEntriesShowOnlyAfterCtrlHAndTheChoiceIsKept) {
    WriteBytes(Pc(".dotfile"), "dot");
    WriteBytes(Pc(".dotfolder/x.txt"), "x");
    fs::create_directories(Pc("b/.only-hidden"));
    Router().SetActivePane(&Tree());
    // The hidden entries were made after the first listing, so without this refresh their absence
    // would prove nothing.
    ASSERT_TRUE(Router().Execute(cmd::kRefresh));
    ASSERT_EQ(Tree().SelectedFolder(), Q(Pc()));
    EXPECT_EQ(Shown(), (Names{"A", "b", "B.TXT", "c.txt"}));
    EXPECT_TRUE(Tree().FindNodesByPath(Q(Pc(".dotfolder"))).empty());
    EXPECT_EQ(Tree().FindNodesByPath(Q(Pc("b"))).at(0)->childCount(), 0)
        << "no expand button for a folder whose only folder is hidden";
    QAction* toggle = Router().ActionFor(cmd::kViewHiddenFiles);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    EXPECT_FALSE(Router().StateOf(cmd::kViewHiddenFiles).checked);

    ASSERT_TRUE(Router().Execute(cmd::kViewHiddenFiles));
    EXPECT_TRUE(Router().StateOf(cmd::kViewHiddenFiles).checked);
    // Hidden entries are sorted among the others: .dotfolder leads the folders and .dotfile leads
    // the files.
    EXPECT_EQ(Shown(), (Names{".dotfolder", "A", "b", ".dotfile", "B.TXT", "c.txt"}));
    EXPECT_EQ(Tree().FindNodesByPath(Q(Pc(".dotfolder"))).size(), 1u);
    EXPECT_EQ(Tree().FindNodesByPath(Q(Pc("b"))).at(0)->childCount(), 1) << "now it has one";
    EXPECT_EQ(Tree().SelectedFolder(), Q(Pc())) << "the folder shown stays";
    // A second QSettings object for the same names sees values set through another one in the same
    // process at once, so the stored choice can be read here.
    QSettings profile(QStringLiteral("KEMO"), QStringLiteral("JOQ File Manager"));
    EXPECT_TRUE(profile.value(QStringLiteral("Settings/ShowHiddenFiles")).toBool());
    EXPECT_TRUE(CZLDDoc().ShowHidden()) << "a new start shows them too";

    // The same command turns the hidden entries off again, and a newly made document finds that
    // choice too.
    ASSERT_TRUE(Router().Execute(cmd::kViewHiddenFiles));
    EXPECT_EQ(Shown(), (Names{"A", "b", "B.TXT", "c.txt"}));
    EXPECT_FALSE(CZLDDoc().ShowHidden());
}

TEST_F(PcBrowsingTest, TheCaptionLightsWhileAPcPaneHasTheFocus) {
    Frame().activateWindow();
    List().DetailsView()->setFocus();
    QCoreApplication::processEvents();
    // Without real keyboard focus the checks below would test nothing, so the test is skipped and
    // does not fail.
    if (QApplication::focusWidget() != List().DetailsView()) {
        GTEST_SKIP() << "this platform gives no focus off screen";
    }
    // The list has the focus but the tree is asked: its caption stands for both PC panes. It goes
    // out only when the focus moves to the recorder's list, and lights again for the tree.
    EXPECT_TRUE(Tree().CaptionActive());
    Frame().DeviceListView()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Tree().CaptionActive());
    Tree().Tree()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Tree().CaptionActive());
}

}  // namespace
}  // namespace kemo::app::test
