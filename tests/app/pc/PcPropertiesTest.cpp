// SPDX-License-Identifier: MIT
// Properties of PC files and folders: without a desktop file manager on the session bus KEMO
// shows its own window; the right-clicked tree node stays the target of the commands after it.

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"
#include "app/windows/SizeFormat.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcProperties.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// Opens the properties of a PC folder or file through the tree menu, the list menu and a key, and
// reads the values back from the window. SetUp writes the files first, then starts the program and
// lists their folder, so both panes have content when a test begins. Windows() and Node() look up
// the open windows and the tree nodes afresh at each call. The last test leaves the windows aside
// and follows which tree node a command acts on after a right click.
class PcPropertiesTest : public PcTest {
protected:
    void SetUp() override {
        // No session bus, so no file manager answers: the program's own window shows.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kemo-test-bus");
        WriteBytes(Pc("A/inner.txt"), "inner");
        WriteBytes(Pc("b/x.txt"), "x");
        WriteBytes(Pc("ten.txt"), "0123456789");
        // The mode is set outright as rw-r--r--, so the permissions test does not depend on the
        // umask of whoever runs it.
        fs::permissions(Pc("ten.txt"), fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
        // The nodes for A and b lie below this one, so it is opened before the tests look for
        // them.
        Tree().Tree()->currentItem()->setExpanded(true);
    }
    // A properties window is a top-level window of its own. One left open would be counted by
    // Windows() in the next test, so all of them are closed here and Settle() runs afterwards.
    // topLevelWidgets() returns a copy of the list, so closing windows inside the loop does not
    // disturb it.
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<CPcPropertiesDlg*>(window) != nullptr) {
                window->close();
            }
        }
        Settle();
    }
    // Counts visible windows only: a closed dialog can stay in Qt's list of top-level widgets as a
    // hidden one.
    static std::vector<CPcPropertiesDlg*> Windows() {
        std::vector<CPcPropertiesDlg*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<CPcPropertiesDlg*>(window);
                dialog != nullptr && dialog->isVisible()) {
                found.push_back(dialog);
            }
        }
        return found;
    }
    // Gives the first node with this path, or null when the tree has none. Tests check for null
    // before they use it.
    QTreeWidgetItem* Node(const fs::path& path) const {
        const auto nodes = Tree().FindNodesByPath(Q(path));
        return nodes.empty() ? nullptr : nodes.front();
    }
};

TEST_F(PcPropertiesTest, TheTreeMenuShowsAFoldersProperties) {
    QTreeWidgetItem* a = Node(Pc("A"));
    ASSERT_NE(a, nullptr);
    ChooseInMenu([&] { Tree().OpenContextMenu(a, QPoint(10, 10)); },
                 Named("TREE UP CONTEXT", "ID_INFORMATION"));
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    const CPcPropertiesDlg& shown = *windows[0];
    EXPECT_EQ(shown.Path(), Q(Pc("A")));
    EXPECT_EQ(shown.ValueOf("IDS_NAME"), QStringLiteral("A"));
    EXPECT_EQ(shown.ValueOf("IDS_KIND"), Named("FILE_ETC", "IDS_FILE_FOLDER"));
    EXPECT_EQ(shown.ValueOf("IDS_LOCATION"), Q(Pc()));
    // A holds just inner.txt, so the count reads "1 " followed by the word for items.
    EXPECT_EQ(shown.ValueOf("IDS_CONTAINS"),
              QStringLiteral("1 ") + Named("STATE WINDOW", "IDS_ITEM"));
    EXPECT_EQ(shown.ValueOf("IDS_SIZE"), QString()) << "a folder has a count, not a size";
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(PcPropertiesTest, AltReturnShowsThePropertiesOfTheSelectedFile) {
    QAbstractItemView* view = List().DetailsView();
    Frame().show();
    // Qt gives keyboard focus only inside the active window, so the frame is shown and activated
    // before the view takes the focus.
    QApplication::setActiveWindow(&Frame());
    view->setFocus(Qt::OtherFocusReason);
    List().SelectByName(QStringLiteral("ten.txt"));
    Settle();
    QTest::keyClick(view, Qt::Key_Return, Qt::AltModifier);
    Settle();
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->ValueOf("IDS_NAME"), QStringLiteral("ten.txt"));
}

TEST_F(PcPropertiesTest, TheListMenuShowsTheFileUnderTheMouse) {
    QAbstractItemView* view = List().DetailsView();
    List().SelectByName(QStringLiteral("ten.txt"));
    // The row is searched by name, so the test does not rely on the sort order. It stays -1 if the
    // file is not listed, and the check below then stops the test.
    int row = -1;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        if (view->model()->index(r, 0).data().toString() == QStringLiteral("ten.txt")) {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    // visualRect() answers in viewport coordinates, while the menu is opened at a screen position.
    // The mapping therefore goes through the viewport, not the view, whose origin can differ by
    // the header.
    const QPoint where =
        view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center());
    ChooseInMenu([&] { List().OpenContextMenu(where); },
                 Named("LIST UP FILE CONTEXT", "ID_INFORMATION"));
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    const CPcPropertiesDlg& shown = *windows[0];
    EXPECT_EQ(shown.ValueOf("IDS_NAME"), QStringLiteral("ten.txt"));
    // "0123456789" is 10 bytes. Only the start is compared, as more text may follow the formatted
    // size.
    EXPECT_TRUE(shown.ValueOf("IDS_SIZE").startsWith(FormatSize(10)));
    EXPECT_TRUE(shown.ValueOf("IDS_PERMISSIONS").startsWith(QStringLiteral("rw-r--r--  ")))
        << shown.ValueOf("IDS_PERMISSIONS").toStdString();
    EXPECT_FALSE(shown.ValueOf("IDS_MODIFIED").isEmpty());
}

TEST_F(PcPropertiesTest, TheRightClickedNodeStaysTheTargetOfTheMainMenu) {
    QTreeWidgetItem* a = Node(Pc("A"));
    QTreeWidgetItem* b = Node(Pc("b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The selected node and the right-clicked one differ, so the rename below shows which of the
    // two a command takes.
    Tree().Tree()->setCurrentItem(b);
    // The menu is opened on A and closed without a choice.
    const auto items = SeeMenu([&] { Tree().OpenContextMenu(a, QPoint(10, 10)); });
    ASSERT_FALSE(items.empty());
    // The router hands commands to the active pane, here the tree, as the main menu would.
    Frame().Router().SetActivePane(&Tree());
    ASSERT_TRUE(Frame().Router().Execute(cmd::kFileRename));
    ASSERT_NO_FATAL_FAILURE(TypeIntoEditor(Tree().Tree(), QStringLiteral("Renamed")));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(fs::is_directory(Pc("Renamed"))) << "A, the right-clicked node, was renamed";
    EXPECT_TRUE(fs::is_directory(Pc("b")));
    // Done with: the next command acts on the selected node again.
    Frame().Router().Execute(cmd::kFileDelete);
    // No box was open up to here, so this single one is the question of the delete command.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.startsWith(QStringLiteral("'b' ")))
        << m_boxes[0].text.toStdString();
}

}  // namespace
}  // namespace kemo::app::test
