// SPDX-License-Identifier: MIT
// The recorder's file list: its order under each sort key, the size column, the status strip,
// select-all, the view modes with the context menu's marks, and the names of new folders.
#include <QListView>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/Entries.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"

namespace kemo::app::test {
namespace {

using DeviceListTest = DeviceBrowserTest;

// Folders b and A, files of 2 (B.WAV), 5 (README), 9 (c.mp3) and 0 (z.txt) bytes: each key
// gives its own order.
class DeviceListSortTest
    : public DeviceBrowserTest,
      public ::testing::WithParamInterface<std::pair<int, std::vector<QString>>> {
protected:
    // The names mix upper and lower case on purpose: ignoring case, B.WAV, c.mp3, README, z.txt is
    // the name order, while a plain byte comparison would put README before c.mp3. The four sizes
    // all differ, so the size order has no ties among the files.
    void SetUp() override {
        MakeFolder(AreaC() / "b");
        MakeFolder(AreaC() / "A");
        WriteBytes(AreaC() / "c.mp3", std::string(9, 'c'));
        WriteBytes(AreaC() / "B.WAV", std::string(2, 'b'));
        WriteBytes(AreaC() / "README", std::string(5, 'r'));
        WriteBytes(AreaC() / "z.txt", "");
        // The files are written before the start because the tests read the list of C: right
        // afterwards, without asking for a new listing.
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }
};

// Sorting by name first gives the two folders a known order, A before b, which the size key then
// has to leave alone.
TEST_P(DeviceListSortTest, SortsFoldersFirstThenByKey) {
    const auto& [key, expected] = GetParam();
    // Folders compare equal under the size key and keep the order they had.
    List().SetSortKey(0);
    List().SetSortKey(key);
    EXPECT_EQ(ListNames(), expected);
    // The key is kept in the document, not only in the view.
    EXPECT_EQ(Doc().m_nDeviceSortKey, key);
    // Choosing the current key again must not turn the order round.
    List().SetSortKey(key);
    EXPECT_EQ(ListNames(), expected) << "the same key twice gives the same order";
}

// Key 0 is the name, 1 the size and 2 the type. By size the files run 0, 2, 5, 9 bytes, which
// gives z.txt, B.WAV, README, c.mp3. By type, blanks come before mp3, txt and WAV compared without
// regard to case; a byte comparison would put WAV ahead of mp3.
INSTANTIATE_TEST_SUITE_P(
    Keys, DeviceListSortTest,
    ::testing::Values(
        std::pair{0, std::vector<QString>{"A", "b", "B.WAV", "c.mp3", "README", "z.txt"}},
        std::pair{1, std::vector<QString>{"A", "b", "z.txt", "B.WAV", "README", "c.mp3"}},
        // README's type begins with three blanks, so it leads the files.
        std::pair{2, std::vector<QString>{"A", "b", "README", "c.mp3", "z.txt", "B.WAV"}}));

TEST_F(DeviceListSortTest, SizeColumnIsEmptyForFoldersAndEmptyFiles) {
    List().SetSortKey(0);
    // Keyed by the text of column 0, so the checks below do not depend on the row order. Column 1
    // holds the size as displayed.
    std::map<QString, QString> sizes;
    for (int row = 0; row < List().Model()->rowCount(); ++row) {
        sizes[List().Model()->item(row, 0)->text()] =
            List().Model()->index(row, 1).data().toString();
    }
    EXPECT_EQ(sizes["A"], QString());
    EXPECT_EQ(sizes["b"], QString());
    // A size of zero is shown as nothing at all, the same as for a folder, and not as "0 byte".
    EXPECT_EQ(sizes["z.txt"], QString());
    EXPECT_EQ(sizes["B.WAV"], QStringLiteral("2 byte"));
    EXPECT_EQ(sizes["c.mp3"], QStringLiteral("9 byte"));
}

// Builds an entry without any file behind it. The type is the text after the last dot plus "
// File": "a.MP3" gives "MP3 File", while a name without a dot gets three blanks in place of the
// extension.
DeviceEntry FileEntry(const char* name) {
    DeviceEntry entry;
    entry.name = QString::fromUtf8(name);
    const int dot = entry.name.lastIndexOf(QLatin1Char('.'));
    entry.type =
        (dot < 0 ? QStringLiteral("   ") : entry.name.mid(dot + 1)) + QStringLiteral(" File");
    entry.size = 1;
    return entry;
}

TEST_F(DeviceListTest, TypeKeyIgnoresTheLetterCaseOfExtensions) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const DeviceEntry upper = FileEntry("a.MP3");
    const DeviceEntry lower = FileEntry("b.mp3");
    const DeviceEntry bare = FileEntry("NOTES");
    // Both directions are compared because a sort needs equality to be symmetric. Under the type
    // key the differing names a and b must not break the tie.
    EXPECT_EQ(CompareDeviceEntries(upper, lower, 2), 0);
    EXPECT_EQ(CompareDeviceEntries(lower, upper, 2), 0);
    EXPECT_LT(CompareDeviceEntries(upper, lower, 0), 0) << "the names still differ";
    // The type of a name without an extension begins with a blank, which sorts before any letter,
    // so the bare name comes first.
    EXPECT_LT(CompareDeviceEntries(bare, lower, 2), 0);
    EXPECT_GT(CompareDeviceEntries(lower, bare, 2), 0);
}

// With nothing selected the strip describes the whole list, 1 + 2 + 3 = 6 bytes. With two files
// selected it describes only those, 2 + 3 = 5 bytes, and uses the "selected" text instead of the
// "item" text.
TEST_F(DeviceListTest, StatusStripCountsAndSumsTheShownOrSelectedItems) {
    WriteBytes(AreaC() / "one.txt", "1");
    WriteBytes(AreaC() / "two.txt", "22");
    WriteBytes(AreaC() / "three.txt", "333");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(ListNames().size(), 3u);

    EXPECT_EQ(List().StatusText(),
              QStringLiteral("3 ") + T("STATE WINDOW", "IDS_ITEM") + "  6 byte");

    SelectInList({"two.txt", "three.txt"});
    EXPECT_EQ(List().StatusText(), QStringLiteral("2 ") + T("ETC", "IDS_SELECTED") + "  5 byte");

    // A single selected item is shown by its name and size instead of a count.
    SelectInList({"one.txt"});
    EXPECT_EQ(List().StatusText(), QStringLiteral("one.txt  1 byte"));

    // Dropping the selection has to bring the totals for the whole list back, not leave the last
    // file's text standing.
    SelectInList({});
    EXPECT_EQ(List().StatusText(),
              QStringLiteral("3 ") + T("STATE WINDOW", "IDS_ITEM") + "  6 byte");
}

// Three files are selected by Ctrl+A, then two.txt is clicked away, which leaves 1 + 3 = 4 bytes.
// The count and the strip are both checked, so a strip that was not refreshed after the click
// would show.
TEST_F(DeviceListTest, ACtrlClickTakesOneItemOutOfAWholeSelection) {
    WriteBytes(AreaC() / "one.txt", "1");
    WriteBytes(AreaC() / "two.txt", "22");
    WriteBytes(AreaC() / "three.txt", "333");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    List().SetViewMode(3);
    QTreeView* view = List().DetailsView();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(List().SelectedCount(), 3);
    const std::vector<QString> names = ListNames();
    const auto two = std::find(names.begin(), names.end(), QStringLiteral("two.txt"));
    ASSERT_NE(two, names.end());
    // Uses the position in ListNames() as the row in the view, which holds as long as both follow
    // the same order.
    const QModelIndex row = view->model()->index(static_cast<int>(two - names.begin()), 0);

    // The click goes to the viewport, since visualRect() gives viewport coordinates and that is
    // the widget that receives an item view's mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(row).center());

    EXPECT_EQ(List().SelectedCount(), 2);
    EXPECT_EQ(List().StatusText(), QStringLiteral("2 ") + T("ETC", "IDS_SELECTED") + "  4 byte");
}

class DeviceListModeTest : public DeviceBrowserTest, public ::testing::WithParamInterface<int> {};

// The folder counts as an item but adds nothing to the sum, hence three items and 1 + 2 = 3 bytes.
TEST_P(DeviceListModeTest, CtrlASelectsEveryItem) {
    WriteBytes(AreaC() / "one.txt", "1");
    WriteBytes(AreaC() / "two.txt", "22");
    MakeFolder(AreaC() / "SUB");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    List().SetViewMode(GetParam());
    // The key press has to reach the view that is visible in this mode. The casts give both
    // branches of the conditional the common type QWidget*.
    QWidget* shown = GetParam() == 3 ? static_cast<QWidget*>(List().DetailsView())
                                     : static_cast<QWidget*>(List().IconView());
    ASSERT_EQ(List().SelectedCount(), 0);

    QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);

    EXPECT_EQ(List().SelectedCount(), 3);
    EXPECT_EQ(List().StatusText(), QStringLiteral("3 ") + T("ETC", "IDS_SELECTED") + "  3 byte");
}

// The type sort key is set as well, so the menu should carry exactly two marks: one for the view
// mode and one for the sort key.
TEST_P(DeviceListModeTest, ViewModeChoosesTheShownViewAndTheMenuMarksIt) {
    WriteBytes(AreaC() / "one.txt", "1");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const int mode = GetParam();

    List().SetViewMode(mode);
    List().SetSortKey(2);

    EXPECT_EQ(Doc().m_nDeviceViewMode, mode);
    // Mode 3 has a view of its own; modes 0 to 2 share the icon view and differ in its settings.
    // Mode 0 is IconMode flowing left to right, mode 1 ListMode flowing left to right, and mode 2
    // ListMode flowing top to bottom.
    EXPECT_EQ(List().DetailsView()->isVisible(), mode == 3);
    EXPECT_EQ(List().IconView()->isVisible(), mode != 3);
    if (mode != 3) {
        EXPECT_EQ(List().IconView()->viewMode(),
                  mode == 0 ? QListView::IconMode : QListView::ListMode);
        EXPECT_EQ(List().IconView()->flow(),
                  mode == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    }
    // Indexed by the mode, so the order of the keys must follow the mode numbers 0 to 3.
    static const char* const kModeKeys[] = {"ID_VIEW_LARGEICON", "ID_VIEW_SMALLICON",
                                            "ID_VIEW_LIST", "ID_VIEW_DETAILS"};
    const MenuSeen menu = SeeMenu([this] { List().OpenContextMenu(QPoint(10, 10)); });
    ASSERT_TRUE(menu.opened);
    // Checked() keeps the menu's order, so this also expects the view mode's item to stand before
    // the sort item.
    EXPECT_EQ(menu.Checked(), (std::vector<QString>{T("LIST DOWN BACK CONTEXT", kModeKeys[mode]),
                                                    T("LIST DOWN BACK CONTEXT", "ID_SORT_KIND")}));
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceListModeTest, ::testing::Values(0, 1, 2, 3));

// ---- moving between folders --------------------------------------------------------------------

TEST_F(DeviceListTest, UpOneLevelClimbsToTheStorageAndStopsThere) {
    WriteBytes(AreaC() / "A" / "B" / "deep.txt", "d");
    WriteBytes(AreaC() / "top.txt", "t");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QTreeWidgetItem* a = Child(Top(0), "A");
    // The tree is opened down to B, so A's node is showing when the command looks for the folder
    // above. The next test covers the collapsed tree.
    a->setExpanded(true);
    Tree().setCurrentItem(Child(a, "B"));
    ASSERT_EQ(ListNames(), (std::vector<QString>{"deep.txt"}));

    ASSERT_TRUE(RunInList(cmd::kFolderUp));
    // One step up has to move the tree's current node, the document's path and the list together.
    EXPECT_EQ(Tree().currentItem(), a);
    EXPECT_EQ(Doc().GetDevicePath(), QStringLiteral("C:\\A"));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"B"}));
    EXPECT_EQ(List().SelectedPaths(), (std::vector<QString>{"C:\\A\\B"}))
        << "the folder just left is the one selected";

    ASSERT_TRUE(RunInList(cmd::kFolderUp));
    EXPECT_EQ(Tree().currentItem(), Top(0));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"A", "top.txt"}));
    EXPECT_EQ(List().SelectedPaths(), (std::vector<QString>{"C:\\A"}));

    // The refusal shows only in the return value: the current node stays where it is and no
    // message box appears.
    EXPECT_FALSE(RunInList(cmd::kFolderUp)) << "nothing is above a storage";
    EXPECT_EQ(Tree().currentItem(), Top(0));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DeviceListTest, UpOneLevelToAHiddenFolderSelectsTheStorage) {
    WriteBytes(AreaC() / "A" / "B" / "deep.txt", "d");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Top(0)->setExpanded(false);
    // The list shows C:\A\B while the tree shows neither it nor C:\A.
    Frame().ListDeviceFolder(QStringLiteral("C:\\A\\B"));
    ASSERT_EQ(ListNames(), (std::vector<QString>{"deep.txt"}));

    // Sent straight to the list, without the router. The folder above is C:\A, but its node is
    // hidden under the collapsed storage, so the storage itself becomes current and the path is
    // "C:".
    List().OnCommand(cmd::kFolderUp);

    EXPECT_EQ(Tree().currentItem(), Top(0));
    EXPECT_EQ(Doc().GetDevicePath(), QStringLiteral("C:"));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"A"}));
}

TEST_F(DeviceListTest, DoubleClickOpensAFolderAndIgnoresAFile) {
    WriteBytes(AreaC() / "VOICE" / "take1.wav", "x");
    WriteBytes(AreaC() / "memo.txt", "m");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The name must be in the list. For one that is missing, the computed row equals the number of
    // names, and no such row exists.
    const auto doubleClick = [this](const QString& name) {
        const std::vector<QString> names = ListNames();
        const auto row =
            static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
        QTreeView* view = List().DetailsView();
        const QRect rect = view->visualRect(List().Model()->index(row, 0));
        // What the system delivers for a double click: press, release, double click, release.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center());
    };

    // The file is tried first because opening VOICE replaces the list that memo.txt is in.
    doubleClick("memo.txt");
    EXPECT_EQ(Tree().currentItem(), Top(0));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"VOICE", "memo.txt"}));

    doubleClick("VOICE");
    ASSERT_NE(Tree().currentItem(), nullptr);
    // Opening a folder from the list must also move the tree's current node, so both the node's
    // path and the document's path are compared.
    EXPECT_EQ(Tree().GetNodePath(Tree().currentItem()), QStringLiteral("C:\\VOICE"));
    EXPECT_EQ(Doc().GetDevicePath(), QStringLiteral("C:\\VOICE"));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"take1.wav"}));
    EXPECT_TRUE(m_boxes.empty());
}

// ---- names of new folders -----------------------------------------------------------------------

// Folders present in C: and the name a new one gets, with the 6-byte base "Folder".
class SixByteBaseTest
    : public DeviceBrowserTest,
      public ::testing::WithParamInterface<std::pair<std::vector<const char*>, const char*>> {};

// The base name is overridden through the language file, so it must be set in start before
// StartProgram() writes that file. The first ASSERT confirms that the program really uses it.
TEST_P(SixByteBaseTest, CountsTheNamesThatBeginWithTheBase) {
    const auto& [present, expected] = GetParam();
    for (const char* name : present) {
        MakeFolder(AreaC() / name);
    }
    Start start;
    start.texts["FILE_ETC"]["IDS_NEW_FOLDER"] = "Folder";
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    ASSERT_EQ(T("FILE_ETC", "IDS_NEW_FOLDER"), QStringLiteral("Folder"));
    // Makes sure every folder is listed before the name is worked out.
    ASSERT_EQ(ListNames().size(), present.size());

    EXPECT_EQ(List().MakeNewFolderName(), QString::fromUtf8(expected));
}

// The number is the count of matching names plus one. "Folder" and "Folder(2)" make two, so the
// new one is "Folder(3)"; "Folders" as a third match gives "Folder(4)". With "Folder" and
// "Folder(3)" the count gives 3, which is taken, so 4 is used. No match at all gives the base
// without a number.
INSTANTIATE_TEST_SUITE_P(
    Names, SixByteBaseTest,
    ::testing::Values(
        std::pair{std::vector<const char*>{"Folder", "Folder(2)", "MUSIC"}, "Folder(3)"},
        // Every name whose first six bytes are the base counts, not only numbered copies.
        std::pair{std::vector<const char*>{"Folder", "Folder(2)", "Folders"}, "Folder(4)"},
        // A number already taken is passed over.
        std::pair{std::vector<const char*>{"Folder", "Folder(3)"}, "Folder(4)"},
        // A shorter name is compared whole.
        std::pair{std::vector<const char*>{"Fold", "MUSIC"}, "Folder"}));

TEST_F(DeviceListTest, BaseLongerThanSixBytesIsUsedEvenWhenPresent) {
    MakeFolder(AreaC() / "New Folder");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // No override here: the text comes from the default language file, and this check fails first
    // if that text ever changes.
    ASSERT_EQ(T("FILE_ETC", "IDS_NEW_FOLDER"), QStringLiteral("New Folder"));

    EXPECT_EQ(List().MakeNewFolderName(), QStringLiteral("New Folder"));
}

}  // namespace
}  // namespace kemo::app::test
