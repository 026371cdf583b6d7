// SPDX-License-Identifier: MIT
// The main window as the user first sees it: menus, toolbar and state window in the catalog's
// words, one instance only, and the device commands that only an idle, connected frame allows.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "ShellHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/Mnemonics.h"
#include "pcpane/PcListView.h"

#include <QListView>
#include <QStackedWidget>
#include <QTreeView>

namespace kemo::app::test {
namespace {

using Texts = std::vector<std::string>;

// The captions of a menu's items in order, "-" for a separator.
Texts Captions(const QList<QAction*>& actions) {
    // A separator is told by its flag and not by its text, so an item with an empty caption would
    // show up as "" in a comparison and not as "-".
    Texts texts;
    for (const QAction* action : actions) {
        texts.push_back(action->isSeparator() ? "-"
                                              : WithoutMnemonic(action->text()).toStdString());
    }
    // Separators stay in the list, so an index into it is also the position that SubMenu takes.
    return texts;
}

// Answers null in two cases: the position lies past the end, or the item there opens no submenu.
// With five items, position 5 gives null and no read past the list. Callers have to assert on the
// result before they use it, and must not pass a negative position, which is not checked.
QMenu* SubMenu(const QList<QAction*>& actions, int position) {
    return position < actions.size() ? actions[position]->menu() : nullptr;
}

using MainFrameTest = ShellTest;

// Walks from the menu bar downwards, taking each submenu from the action that opens it. The
// comparisons cover order and separators as well as texts, so moving, adding or dropping an item
// in the frame's menus has to be matched here.
TEST_F(MainFrameTest, MenusShowTheCatalogTextsInTheirPlaces) {
    // A fatal failure inside Start() returns from Start() alone. The macro turns it into the end
    // of this test, before Frame() is used.
    ASSERT_NO_FATAL_FAILURE(Start());
    const QList<QAction*> top = Frame().menuBar()->actions();
    EXPECT_EQ(Captions(top), (Texts{"MENU/IDS_FILE", "MENU/IDS_VIEW", "MENU/IDS_FILE_TRANSFER",
                                    "MENU/IDS_KEMO_DEVICE", "MENU/IDS_HELP"}));
    // Fatal, unlike the comparison before it: the lines below index top[0] to top[4].
    ASSERT_EQ(top.size(), 5);

    EXPECT_EQ(
        Captions(top[0]->menu()->actions()),
        (Texts{"FILE/ID_FILE_RENAME", "FILE/ID_FILE_DELETE", "FILE/ID_FILE_DELETE_PERMANENTLY",
               "FILE/ID_FOLDER_NEW", "FILE/ID_FOLDER_PREV", "-", "FILE/ID_APP_EXIT"}));

    const QList<QAction*> view = top[1]->menu()->actions();
    EXPECT_EQ(Captions(view), (Texts{"MENU/IDS_POP_MY_COMPUTER", "MENU/IDS_POP_KEMO_DEVICE", "-",
                                     "View/ID_VIEW_HIDDEN_FILES", "View/ID_REFRESH_LIST"}));
    // Positions count from 0 in the whole list: the two submenus are 0 and 1, the separator is 2.
    QMenu* pc = SubMenu(view, 0);
    QMenu* device = SubMenu(view, 1);
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(
        Captions(pc->actions()),
        (Texts{"View/ID_VIEW_LARGEICON_PC", "View/ID_VIEW_SMALLICON_PC", "View/ID_VIEW_LIST_PC",
               "View/ID_VIEW_DETAILS_PC", "-", "MENU/IDS_POP_MY_COMPUTER_ICON_SORT"}));
    EXPECT_EQ(
        Captions(device->actions()),
        (Texts{"View/ID_VIEW_LARGEICON_DTE", "View/ID_VIEW_SMALLICON_DTE", "View/ID_VIEW_LIST_DTE",
               "View/ID_VIEW_DETAILS_DTE", "-", "MENU/IDS_POP_KEMO_DEVICE_ICON_SORT"}));
    // Four view modes take positions 0 to 3 and the separator takes 4, which puts the sort submenu
    // at 5 in both panes.
    QMenu* pcSort = SubMenu(pc->actions(), 5);
    QMenu* deviceSort = SubMenu(device->actions(), 5);
    ASSERT_NE(pcSort, nullptr) << "the sort order is submenu 5";
    ASSERT_NE(deviceSort, nullptr) << "the sort order is submenu 5";
    EXPECT_EQ(Captions(pcSort->actions()), (Texts{"View/ID_SORT_NAME_PC", "View/ID_SORT_SIZE_PC",
                                                  "View/ID_SORT_KIND_PC", "View/ID_SORT_DATE_PC"}));
    // The recorder's pane has three sort orders, without the date that the PC's pane offers.
    EXPECT_EQ(Captions(deviceSort->actions()),
              (Texts{"View/ID_SORT_NAME_DTE", "View/ID_SORT_SIZE_DTE", "View/ID_SORT_KIND_DTE"}));

    const QList<QAction*> transfer = top[2]->menu()->actions();
    EXPECT_EQ(Captions(transfer),
              (Texts{"KEMO TRANSFER/ID_FILE_DOWNLOAD", "KEMO TRANSFER/ID_FILE_UPLOAD", "-",
                     "KEMO TRANSFER/ID_IMPORT_RECORDINGS", "KEMO TRANSFER/ID_IMPORT_ON_PLUG"}));
    // Download, upload, separator and import come first as 0 to 3, so the submenu is 4.
    QMenu* onPlug = SubMenu(transfer, 4);
    ASSERT_NE(onPlug, nullptr) << "what a recorder plugged in starts is submenu 4";
    EXPECT_EQ(Captions(onPlug->actions()), (Texts{"KEMO TRANSFER/ID_IMPORT_ON_PLUG_NOTHING",
                                                  "KEMO TRANSFER/ID_IMPORT_ON_PLUG_ASK",
                                                  "KEMO TRANSFER/ID_IMPORT_ON_PLUG_AT_ONCE"}));
    EXPECT_EQ(Captions(top[3]->menu()->actions()),
              (Texts{"KEMO DEVICE/IDM_CHECK_CONNECT", "-", "KEMO DEVICE/IDM_INIT_SYSTEM",
                     "KEMO DEVICE/IDM_INIT_SDCARD", "KEMO DEVICE/IDM_FIRMWARE_UPDATE"}));
    EXPECT_EQ(Captions(top[4]->menu()->actions()), (Texts{"HELP/IDM_ABOUT"}));
}

// A command on both the menu and the toolbar has two texts. Rename, for one, reads
// FILE/ID_FILE_RENAME in the File menu, but the action the router gives for it has to read
// TOOLBAR/ID_FILE_RENAME. Commands without a button are expected with the text of their menu item.
TEST_F(MainFrameTest, EachCommandCarriesTheTextOfItsKey) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The toolbar binds its commands first, so their first action is the button.
    const struct {
        int id;
        const char* text;
    } rows[] = {
        {cmd::kFileRename, "TOOLBAR/ID_FILE_RENAME"},
        {cmd::kFolderNew, "TOOLBAR/ID_FOLDER_NEW"},
        {cmd::kFileDelete, "TOOLBAR/ID_FILE_DELETE"},
        {cmd::kFolderUp, "TOOLBAR/ID_FOLDER_PREV"},
        {cmd::kFileDownload, "TOOLBAR/ID_FILE_DOWNLOAD"},
        {cmd::kFileUpload, "TOOLBAR/ID_FILE_UPLOAD"},
        {cmd::kInitSdCard, "TOOLBAR/IDM_INIT_SDCARD"},
        {cmd::kFirmwareUpdate, "TOOLBAR/IDM_FIRMWARE_UPDATE"},
        {cmd::kCheckConnection, "TOOLBAR/IDM_CHECK_CONNECT"},
        {cmd::kImportRecordings, "TOOLBAR/ID_IMPORT_RECORDINGS"},
        {cmd::kAppExit, "FILE/ID_APP_EXIT"},
        {cmd::kViewLargeIconPc, "View/ID_VIEW_LARGEICON_PC"},
        {cmd::kViewDetailsPc, "View/ID_VIEW_DETAILS_PC"},
        {cmd::kSortDatePc, "View/ID_SORT_DATE_PC"},
        {cmd::kViewListDevice, "View/ID_VIEW_LIST_DTE"},
        {cmd::kSortKindDevice, "View/ID_SORT_KIND_DTE"},
        {cmd::kRefresh, "View/ID_REFRESH_LIST"},
        {cmd::kInitSystem, "KEMO DEVICE/IDM_INIT_SYSTEM"},
        {cmd::kAbout, "HELP/IDM_ABOUT"},
    };
    for (const auto& row : rows) {
        const QAction* action = App().Router().ActionFor(row.id);
        // A missing action ends the test, since the next line reads it. A wrong text is merely
        // recorded, so one run lists all the rows that differ.
        ASSERT_NE(action, nullptr) << row.id;
        EXPECT_EQ(WithoutMnemonic(action->text()).toStdString(), row.text) << row.id;
    }
}

TEST_F(MainFrameTest, ToolbarHasLargeButtonsWithIconsAndCatalogCaptions) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The lookup goes by object name, so renaming the toolbar object in the frame makes this null.
    auto* toolBar = Frame().findChild<QToolBar*>(QStringLiteral("MainToolBar"));
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(
        Captions(toolBar->actions()),
        (Texts{"TOOLBAR/ID_FILE_RENAME", "TOOLBAR/ID_FOLDER_NEW", "TOOLBAR/ID_FILE_DELETE", "-",
               "TOOLBAR/ID_FOLDER_PREV", "-", "TOOLBAR/ID_FILE_DOWNLOAD", "TOOLBAR/ID_FILE_UPLOAD",
               "-", "TOOLBAR/IDM_INIT_SDCARD", "TOOLBAR/IDM_FIRMWARE_UPDATE",
               "TOOLBAR/IDM_CHECK_CONNECT", "-", "TOOLBAR/ID_IMPORT_RECORDINGS"}));
    EXPECT_EQ(toolBar->iconSize(), QSize(32, 32));
    // Lays the buttons out now if that is still pending; otherwise the widths and heights below
    // could be read before the layout has set them.
    toolBar->layout()->activate();
    int buttons = 0;
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        ++buttons;
        const std::string caption = WithoutMnemonic(action->text()).toStdString();
        // Null if the toolbar shows the action through some other kind of widget, or through none.
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << caption;
        EXPECT_GE(button->width(), 58) << caption;
        EXPECT_GE(button->height(), 58) << caption;
        EXPECT_FALSE(action->icon().isNull()) << caption;
        // An icon can be non-null and still have no picture to draw, so the pixmap is asked for as
        // well, at the toolbar's own icon size.
        EXPECT_FALSE(action->icon().pixmap(QSize(32, 32)).isNull()) << caption;
    }
    // The list above has 14 entries, 4 of them separators, which leaves 10 buttons. The count also
    // proves that the loop's checks really ran.
    EXPECT_EQ(buttons, 10);
}

// Builds the frame by hand, without Start(), so that no recorder has yet delivered figures. The
// document and the router are declared before the frame and are therefore destroyed after it.
TEST_F(MainFrameTest, StateWindowStartsWithZeroKilobytesInEachSizePane) {
    CZLDApp app(1033);  // only for its catalog
    CZLDDoc document;
    CommandRouter router;
    const CMainFrame frame(document, router);
    EXPECT_EQ(frame.StatePaneText(1), QStringLiteral("STATE WINDOW/IDS_ENTIRE_SPACE 0 KB"));
    EXPECT_EQ(frame.StatePaneText(2), QStringLiteral("STATE WINDOW/IDS_USED_SPACE 0 KB"));
    EXPECT_EQ(frame.StatePaneText(3), QStringLiteral("STATE WINDOW/IDS_FREE_SPACE 0 KB"));
}

TEST_F(MainFrameTest, StateWindowShowsTheRecordersFigures) {
    // Written before Start(), because start-up already reads the figures. The file is 3 × 1024 ×
    // 1024 bytes, hence 3.0 MB used, and 256.0 less 3.0 leaves 253.0 MB free.
    WriteBytes(AreaC() / "VOICE" / "a.wav", std::string(3 * 1024 * 1024, 'v'));
    ASSERT_NO_FATAL_FAILURE(Start());
    // Start-up selects C: and shows its three figures (256 MB in all by default).
    EXPECT_EQ(Frame().StatePaneText(1), QStringLiteral("STATE WINDOW/IDS_ENTIRE_SPACE 256.0 MB"));
    EXPECT_EQ(Frame().StatePaneText(2), QStringLiteral("STATE WINDOW/IDS_USED_SPACE 3.0 MB"));
    EXPECT_EQ(Frame().StatePaneText(3), QStringLiteral("STATE WINDOW/IDS_FREE_SPACE 253.0 MB"));

    // A reply made by hand, low byte first: 0x00 + 0x08 × 256 = 2048 bytes, which the pane shows
    // as 2 KB.
    DriveInfo info;
    info.bytes[8] = 0x00;
    info.bytes[9] = 0x08;  // 2048 bytes free
    Frame().UpdateStateWindow(1, LinkStatus::Ok, info);
    EXPECT_EQ(Frame().StatePaneText(1), QString()) << "the SD card shows only its free space";
    EXPECT_EQ(Frame().StatePaneText(2), QString());
    EXPECT_EQ(Frame().StatePaneText(3), QStringLiteral("STATE WINDOW/IDS_FREE_SPACE 2 KB"));
    // The reply still holds the 2048 bytes, but the status is a timeout. The panes have to go
    // blank, neither keeping the last figure nor showing 0 KB.
    Frame().UpdateStateWindow(0, LinkStatus::TimedOut, info);
    for (int pane = 1; pane <= 3; ++pane) {
        EXPECT_EQ(Frame().StatePaneText(pane), QString())
            << "after a failed request, pane " << pane;
    }
}

TEST_F(MainFrameTest, SecondInstanceEndsSilently) {
    // The process id keeps test processes that run side by side from taking each other for the
    // first instance.
    const QString name = QStringLiteral("KemoShellTwice-%1").arg(QApplication::applicationPid());
    StartOptions options;
    options.showLoadingWindow = false;
    options.instanceName = name;
    CZLDApp first(1033);
    ASSERT_TRUE(first.InitInstance(options));
    // Qt also lists top-level widgets that are hidden, so the count goes by visibility.
    const auto visibleWindows = [] {
        int count = 0;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            count += window->isVisible() ? 1 : 0;
        }
        return count;
    };
    // Taken when the first instance is up and the second does not exist yet, so a difference later
    // can be put down to the second.
    const int windowsBefore = visibleWindows();
    {
        // The inner block destroys the second instance before the checks on the first, which
        // therefore also cover what the second does on its way out.
        CZLDApp second(1033);
        EXPECT_FALSE(second.InitInstance(options));
        EXPECT_EQ(second.MainFrame(), nullptr);
        EXPECT_EQ(visibleWindows(), windowsBefore) << "the second start shows no window";
    }
    EXPECT_TRUE(Boxes().empty()) << "and no message";
    ASSERT_NE(first.MainFrame(), nullptr);
    EXPECT_TRUE(first.MainFrame()->isVisible()) << "the first keeps running";
}

// Tries the four commands in all four combinations of idle and connected. Checking the connection
// has to work without one, as it would otherwise be of no use when the link is down.
TEST_F(MainFrameTest, DeviceCommandsNeedAnIdleFrameAndSomeAConnection) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        int id;
        bool needsConnection;
    } commands[] = {{cmd::kCheckConnection, false},
                    {cmd::kInitSdCard, true},
                    {cmd::kFirmwareUpdate, true},
                    {cmd::kInitSystem, true}};
    const struct {
        int idle;
        int connected;
    } states[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const auto& state : states) {
        Frame().m_bIdle = state.idle;
        Frame().m_bConnected = state.connected;
        // Has to come after both fields are set and before the states are read, so that the checks
        // see this combination and not the one before.
        App().Router().UpdateAll();
        for (const auto& command : commands) {
            // Idle 1 with connected 0 enables the connection check alone; idle 0 disables all four
            // commands, whatever the connection.
            const bool expected =
                state.idle == 1 && (state.connected == 1 || !command.needsConnection);
            EXPECT_EQ(App().Router().StateOf(command.id).enabled, expected)
                << command.id << " idle " << state.idle << " connected " << state.connected;
            EXPECT_EQ(App().Router().ActionFor(command.id)->isEnabled(), expected)
                << "the button of " << command.id;
        }
    }
    // The last combination tried is 0, 0. The frame goes back to idle before the fixture takes it
    // down; m_bConnected stays 0.
    Frame().m_bIdle = 1;
}

TEST_F(MainFrameTest, PcViewCommandsSwitchTheListAndMoveTheRadioMark) {
    Start();
    CPcListView* list = Frame().PcListView();
    CommandRouter& router = App().Router();
    // The mode is the number that both the list and the document hold. Large icons (0) and list
    // (2) share the icon view, and details (3) has a view of its own.
    struct Row {
        int command;
        int mode;
        bool details;
    };
    for (const Row& row : {Row{cmd::kViewLargeIconPc, 0, false}, Row{cmd::kViewListPc, 2, false},
                           Row{cmd::kViewDetailsPc, 3, true}}) {
        ASSERT_TRUE(router.Execute(row.command));
        EXPECT_EQ(list->ViewMode(), row.mode);
        EXPECT_EQ(App().Document()->m_nPcViewMode, row.mode);
        // isVisibleTo asks whether the view would show if the list did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(list->DetailsView()->isVisibleTo(list), row.details) << row.command;
        EXPECT_EQ(list->IconView()->isVisibleTo(list), !row.details) << row.command;
        // Counts through the ids, so the four PC view commands have to keep consecutive values
        // from large icons to details.
        for (int other = cmd::kViewLargeIconPc; other <= cmd::kViewDetailsPc; ++other) {
            EXPECT_EQ(router.StateOf(other).checked, other == row.command) << other;
        }
    }
}

// Chooses each item of each group in turn and looks at the whole group after each choice: 15
// choices and 57 looks at a check mark.
TEST_F(MainFrameTest, ViewAndSortItemsAreRadioGroupsOfOneChoiceEach) {
    Start();
    CommandRouter& router = App().Router();
    const std::vector<std::vector<int>> groups = {
        {cmd::kViewLargeIconPc, cmd::kViewSmallIconPc, cmd::kViewListPc, cmd::kViewDetailsPc},
        {cmd::kSortNamePc, cmd::kSortSizePc, cmd::kSortKindPc, cmd::kSortDatePc},
        {cmd::kViewLargeIconDevice, cmd::kViewSmallIconDevice, cmd::kViewListDevice,
         cmd::kViewDetailsDevice},
        {cmd::kSortNameDevice, cmd::kSortSizeDevice, cmd::kSortKindDevice}};
    for (const std::vector<int>& group : groups) {
        // The first item's group is the measure. The others must belong to this same object, since
        // exclusiveness works within one QActionGroup.
        QActionGroup* shared = router.ActionFor(group.front())->actionGroup();
        ASSERT_NE(shared, nullptr) << group.front();
        EXPECT_TRUE(shared->isExclusive());
        for (int chosen : group) {
            // trigger() goes through the action as a click does, where the test above calls the
            // router directly.
            router.ActionFor(chosen)->trigger();
            for (int id : group) {
                QAction* action = router.ActionFor(id);
                EXPECT_EQ(action->actionGroup(), shared) << id;
                EXPECT_EQ(action->isChecked(), id == chosen)
                    << "chose " << chosen << ", item " << id;
            }
        }
    }
}

}  // namespace
}  // namespace kemo::app::test
