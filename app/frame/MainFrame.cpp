// SPDX-License-Identifier: MIT
#include "MainFrame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "CommandIds.h"
#include "ImportBatch.h"
#include "RecorderWatcher.h"
#include "ZLDDoc.h"
#include "app/paths/ProgramProfile.h"
#include "app/desktop/ToolbarIcons.h"
#include "app/import/ImportBar.h"
#include "app/import/PlugInSetting.h"
#include "app/texts/Texts.h"
#include "app/windows/Accessibility.h"
#include "app/windows/MessageBox.h"
#include "app/windows/Mnemonics.h"
#include "app/windows/SizeFormat.h"
#include "app/windows/TransferProgressDlg.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"

namespace kemo::app {

namespace {

// Builds the main window and ties its parts together: two rows of panes, toolbar, menus and status
// bar, with each action bound to a command id in the router. Commands come back through OnCommand,
// after the gate set in the constructor has let them pass. The constructor makes the frame around
// the panes; ArrangePanes must follow once the panes exist, since it restores the saved layout and
// hands the panes to the document. OperationRunning is the shared test for a busy recorder, used
// by the device door and by closeEvent, which puts off closing while it is true.
struct MenuItem {
    int id;                          // 0: separator
    const char* key;                 // in the section of the menu
    const char* shortcut = nullptr;  // several are separated by "; "
    bool checkable = false;
};

}  // namespace

// The result is relative to the screen's own corner. On 1920 by 1080 it is 920 by 640 at (500,
// 220); on 1280 by 600 the height is too small for the default, so the window takes the whole
// area.
QRect CMainFrame::InitialGeometry(const QSize& maximised) {
    if (maximised.width() < 920 || maximised.height() < 640) {
        return QRect(QPoint(0, 0), maximised);
    }
    return QRect(maximised.width() / 2 - 460, maximised.height() / 2 - 320, 920, 640);
}

CMainFrame::CMainFrame(CZLDDoc& document, CommandRouter& router)
    : m_doc(document),
      m_router(router),
      m_timer(new QTimer(this)),
      m_folderListing(std::make_unique<ListingBuffer>()),
      m_childrenListing(std::make_unique<ListingBuffer>()),
      m_probeListing(std::make_unique<ListingBuffer>()),
      m_checkListing(std::make_unique<ListingBuffer>()),
      m_importBatch(std::make_unique<ImportBatch>()) {
    m_doc.SetMainFrame(this);
    setWindowTitle(QStringLiteral("KEMO File Manager"));
    setWindowIcon(QIcon(QStringLiteral(":/kemo/kemo.png")));
    connect(m_timer, &QTimer::timeout, this, &CMainFrame::OnTimerTick);

    // The window opens on the screen the user works on: the one under the pointer.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // screenAt gives null when the pointer is on no screen, and the primary screen may be missing
    // too; the fixed 1024 by 768 area covers that last case.
    if (screen == nullptr) {
        screen = QApplication::primaryScreen();
    }
    const QRect available =
        screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect geometry = InitialGeometry(available.size());
    // Moves the rectangle onto the chosen screen: with a screen whose area starts at x = 1920, a
    // left edge of 500 becomes 2420.
    geometry.translate(available.topLeft());
    setGeometry(geometry);

    CreateRows();
    CreateToolBar();
    CreateMenus();
    CreateStateWindow();
    new RecorderWatcher(*this);  // owned by this window
    m_router.SetCommandGate([this](int id) { return CommandBlocked(id); });
}

// The router and the document are only referenced here, so both must let go of this window: the
// gate is a lambda that captures it, and the document holds a pointer to it.
CMainFrame::~CMainFrame() {
    m_router.SetCommandGate({});
    m_timer->stop();
    m_doc.SetMainFrame(nullptr);
}

void CMainFrame::CreateRows() {
    m_rows = new QSplitter(Qt::Vertical, this);
    m_topRow = new QSplitter(Qt::Horizontal, m_rows);
    m_bottomRow = new QSplitter(Qt::Horizontal, m_rows);
    for (QSplitter* splitter : {m_rows, m_topRow, m_bottomRow}) {
        splitter->setHandleWidth(3);
        // Keeps a pane from being dragged down to nothing, which would leave the user without a
        // visible way to it.
        splitter->setChildrenCollapsible(false);
    }
    // The bar that offers new recordings sits above the panes and takes room only when shown.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_importBar = new ImportBar(central);
    connect(m_importBar, &ImportBar::ImportChosen, this, &CMainFrame::ImportOffered);
    layout->addWidget(m_importBar);
    // The stretch of 1 gives the panes all the height the import bar does not use.
    layout->addWidget(m_rows, 1);
    setCentralWidget(central);
}

QWidget* CMainFrame::PcRow() const {
    return m_topRow;
}

QWidget* CMainFrame::DeviceRow() const {
    return m_bottomRow;
}

// The order of the array is fixed: PC folders, PC files, device folders, device files. The names,
// the targets below and the test for a device pane all go by position. The pane members must be
// set before this call, as they are handed on to the document.
void CMainFrame::ArrangePanes(const std::array<QWidget*, 4>& panes) {
    NamePane(*panes[0], PaneRole::PcFolders);
    NamePane(*panes[1], PaneRole::PcFiles);
    NamePane(*panes[2], PaneRole::RecorderFolders);
    NamePane(*panes[3], PaneRole::RecorderFiles);
    // The device caption reads "KEMO Recorder (not connected)" and needs a little more than 210.
    m_topRow->setSizes({240, 230 + 450});
    // 240 and 680 add up to the default width of 920. QSplitter treats the figures as proportions
    // when the room differs.
    m_bottomRow->setSizes({240, 230 + 450});
    m_rows->setSizes({240, 260});
    // The two rows share their column split, as one two-by-two splitter does.
    connect(m_topRow, &QSplitter::splitterMoved, this,
            [this] { m_bottomRow->setSizes(m_topRow->sizes()); });
    // The two handlers do not set each other off: setSizes does not emit splitterMoved, which
    // comes from dragging a handle.
    connect(m_bottomRow, &QSplitter::splitterMoved, this,
            [this] { m_topRow->setSizes(m_bottomRow->sizes()); });
    // Comes after the default sizes so that a saved split replaces them; without one the defaults
    // stay.
    RestoreLayout();
    m_doc.SetPcTreeView(m_pcTree);
    m_doc.SetPcListView(m_pcList);
    m_doc.SetDeviceTreeView(m_deviceTree);
    m_doc.SetDeviceListView(m_deviceList);

    // The active pane is the one that last had the focus: it gets the commands first.
    const std::array<CommandTarget*, 4> targets{m_pcTree, m_pcList, m_deviceTree, m_deviceList};
    // When the focus goes to a menu or a dialog, or is lost, no pane is found and the router keeps
    // the previous one. A command chosen from a menu therefore still goes to the pane the user
    // worked in.
    connect(qApp, &QApplication::focusChanged, this,
            [this, panes, targets](QWidget*, QWidget* now) {
                // The focus usually sits on a widget inside a pane, so the search climbs the
                // parents until it meets one of the four.
                for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
                    const auto found = std::find(panes.begin(), panes.end(), w);
                    if (found == panes.end()) {
                        continue;
                    }
                    const auto index = static_cast<std::size_t>(found - panes.begin());
                    // Both arrays use the same order: a widget found at position 3 of panes makes
                    // the device list, targets[3], the active pane.
                    m_router.SetActivePane(targets[index]);
                    if (index >= 2) {
                        m_deviceTree->SetCaptionIcon(true);
                    }
                    return;
                }
            });
}

void CMainFrame::CreateToolBar() {
    m_toolBar = addToolBar(QStringLiteral("KEMO"));
    // saveState and restoreState recognise a toolbar by its object name. Changing it would lose
    // the place saved in existing profiles.
    m_toolBar->setObjectName(QStringLiteral("MainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button {
        int id;  // 0: a separator, whose key is still looked up
        const char* key;
        const char* picture;
    };
    const Button buttons[] = {
        {cmd::kFileRename, "ID_FILE_RENAME", "rename"},
        {cmd::kFolderNew, "ID_FOLDER_NEW", "folder-new"},
        {cmd::kFileDelete, "ID_FILE_DELETE", "delete"},
        {0, "|", nullptr},
        {cmd::kFolderUp, "ID_FOLDER_PREV", "folder-up"},
        {0, "|", nullptr},
        {cmd::kFileDownload, "ID_FILE_DOWNLOAD", "download"},
        {cmd::kFileUpload, "ID_FILE_UPLOAD", "upload"},
        {0, "|", nullptr},
        {cmd::kInitSdCard, "IDM_INIT_SDCARD", "sdcard"},
        {cmd::kFirmwareUpdate, "IDM_FIRMWARE_UPDATE", "firmware"},
        {cmd::kCheckConnection, "IDM_CHECK_CONNECT", "connect"},
        {0, "|", nullptr},
        {cmd::kImportRecordings, "ID_IMPORT_RECORDINGS", "import"},
    };
    for (const Button& b : buttons) {
        const QString caption = Text("TOOLBAR", b.key);
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(ToolbarIcon(QLatin1String(b.picture)), caption);
        action->setToolTip(caption);
        if (b.id == cmd::kCheckConnection) {
            // Kept so that ShowConnection can change the picture later. Only the toolbar's action
            // is kept; the menu item for the same command has no picture to change.
            m_connectAction = action;
        }
        // A command may be bound twice, here and in CreateMenus; the router then keeps both
        // actions in the same state.
        m_router.Bind(b.id, action);
        if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action))) {
            button->setMinimumSize(58, 58);
        }
    }
}

// Menus are filled in the order in which they appear, so moving a block moves its items. The
// groups need the items bound first, and the mnemonics need the finished menu bar.
void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    const auto addItems = [this](QMenu* menu, const char* section,
                                 std::initializer_list<MenuItem> items) {
        for (const MenuItem& item : items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(Text(section, item.key));
            action->setObjectName(QLatin1String(item.key));
            action->setCheckable(item.checkable);
            if (item.shortcut != nullptr) {
                // The list form allows several keys for one item: "Backspace; Alt+Up" gives two
                // shortcuts for the same action.
                action->setShortcuts(QKeySequence::listFromString(QLatin1String(item.shortcut)));
                // The key works from any window of the application, not just while this one is
                // active.
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            m_router.Bind(item.id, action);
        }
    };
    const auto watch = [this](QMenu* menu) {
        // Brings the states up to date as the menu opens, so that it does not show what the last
        // idle update left. Submenus need their own connection.
        connect(menu, &QMenu::aboutToShow, &m_router, &CommandRouter::UpdateAll);
    };
    // The key names the title's action, which the mnemonics fall back on.
    const auto addMenu = [](auto* parent, const char* key) {
        QMenu* menu = parent->addMenu(Text("MENU", key));
        menu->menuAction()->setObjectName(QLatin1String(key));
        return menu;
    };

    QMenu* file = addMenu(bar, "IDS_FILE");
    watch(file);
    addItems(file, "FILE",
             {{cmd::kFileRename, "ID_FILE_RENAME", "F2"},
              {cmd::kFileDelete, "ID_FILE_DELETE", "Del"},
              {cmd::kFileDeletePermanently, "ID_FILE_DELETE_PERMANENTLY", "Shift+Del"},
              {cmd::kFolderNew, "ID_FOLDER_NEW", "Ctrl+Shift+N"},
              {cmd::kFolderUp, "ID_FOLDER_PREV", "Backspace; Alt+Up"},
              {0, nullptr},
              {cmd::kAppExit, "ID_APP_EXIT", "Ctrl+Q"}});

    QMenu* view = addMenu(bar, "IDS_VIEW");
    watch(view);
    QMenu* pc = addMenu(view, "IDS_POP_MY_COMPUTER");
    watch(pc);
    addItems(pc, "View",
             {{cmd::kViewLargeIconPc, "ID_VIEW_LARGEICON_PC", nullptr, true},
              {cmd::kViewSmallIconPc, "ID_VIEW_SMALLICON_PC", nullptr, true},
              {cmd::kViewListPc, "ID_VIEW_LIST_PC", nullptr, true},
              {cmd::kViewDetailsPc, "ID_VIEW_DETAILS_PC", nullptr, true},
              {0, nullptr}});
    QMenu* pcSort = addMenu(pc, "IDS_POP_MY_COMPUTER_ICON_SORT");
    watch(pcSort);
    addItems(pcSort, "View",
             {{cmd::kSortNamePc, "ID_SORT_NAME_PC", nullptr, true},
              {cmd::kSortSizePc, "ID_SORT_SIZE_PC", nullptr, true},
              {cmd::kSortKindPc, "ID_SORT_KIND_PC", nullptr, true},
              {cmd::kSortDatePc, "ID_SORT_DATE_PC", nullptr, true}});
    QMenu* device = addMenu(view, "IDS_POP_KEMO_DEVICE");
    watch(device);
    addItems(device, "View",
             {{cmd::kViewLargeIconDevice, "ID_VIEW_LARGEICON_DTE", nullptr, true},
              {cmd::kViewSmallIconDevice, "ID_VIEW_SMALLICON_DTE", nullptr, true},
              {cmd::kViewListDevice, "ID_VIEW_LIST_DTE", nullptr, true},
              {cmd::kViewDetailsDevice, "ID_VIEW_DETAILS_DTE", nullptr, true},
              {0, nullptr}});
    QMenu* deviceSort = addMenu(device, "IDS_POP_KEMO_DEVICE_ICON_SORT");
    watch(deviceSort);
    addItems(deviceSort, "View",
             {{cmd::kSortNameDevice, "ID_SORT_NAME_DTE", nullptr, true},
              {cmd::kSortSizeDevice, "ID_SORT_SIZE_DTE", nullptr, true},
              {cmd::kSortKindDevice, "ID_SORT_KIND_DTE", nullptr, true}});
    // Each view mode and each sort order is one choice of its group.
    for (const auto& [first, last] : {std::pair{cmd::kViewLargeIconPc, cmd::kViewDetailsPc},
                                      std::pair{cmd::kSortNamePc, cmd::kSortDatePc},
                                      std::pair{cmd::kViewLargeIconDevice, cmd::kViewDetailsDevice},
                                      std::pair{cmd::kSortNameDevice, cmd::kSortKindDevice}}) {
        auto* group = new QActionGroup(view);  // owned by the menu
        group->setExclusive(true);
        // Depends on the ids of a group being consecutive and in the order of the menu: an id
        // inserted between first and last would join the group. None of these commands is on the
        // toolbar, so ActionFor can only find the menu item.
        for (int id = first; id <= last; ++id) {
            if (QAction* action = m_router.ActionFor(id)) {
                group->addAction(action);
            }
        }
    }
    view->addSeparator();
    addItems(view, "View",
             {{cmd::kViewHiddenFiles, "ID_VIEW_HIDDEN_FILES", "Ctrl+H", true},
              {cmd::kRefresh, "ID_REFRESH_LIST", "F5"}});

    QMenu* transfer = addMenu(bar, "IDS_FILE_TRANSFER");
    watch(transfer);
    addItems(transfer, "KEMO TRANSFER",
             {{cmd::kFileDownload, "ID_FILE_DOWNLOAD"},
              {cmd::kFileUpload, "ID_FILE_UPLOAD"},
              {0, nullptr},
              {cmd::kImportRecordings, "ID_IMPORT_RECORDINGS", "Ctrl+I"}});
    QMenu* onPlug = transfer->addMenu(Text("KEMO TRANSFER", "ID_IMPORT_ON_PLUG"));
    onPlug->menuAction()->setObjectName(QStringLiteral("ID_IMPORT_ON_PLUG"));
    watch(onPlug);
    addItems(onPlug, "KEMO TRANSFER",
             {{cmd::kImportOnPlugNothing, "ID_IMPORT_ON_PLUG_NOTHING", nullptr, true},
              {cmd::kImportOnPlugAsk, "ID_IMPORT_ON_PLUG_ASK", nullptr, true},
              {cmd::kImportOnPlugAtOnce, "ID_IMPORT_ON_PLUG_AT_ONCE", nullptr, true}});
    auto* plugChoices = new QActionGroup(onPlug);  // owned by the menu
    plugChoices->setExclusive(true);
    // Also needs the three ids to be consecutive. The group lets the menu show one choice at a
    // time, while OnUpdateCommand takes the checked one from the profile.
    for (int id = cmd::kImportOnPlugNothing; id <= cmd::kImportOnPlugAtOnce; ++id) {
        if (QAction* action = m_router.ActionFor(id)) {
            plugChoices->addAction(action);
        }
    }

    QMenu* recorder = addMenu(bar, "IDS_KEMO_DEVICE");
    watch(recorder);
    addItems(recorder, "KEMO DEVICE",
             {{cmd::kCheckConnection, "IDM_CHECK_CONNECT", "F9"},
              {0, nullptr},
              {cmd::kInitSystem, "IDM_INIT_SYSTEM"},
              {cmd::kInitSdCard, "IDM_INIT_SDCARD"},
              {cmd::kFirmwareUpdate, "IDM_FIRMWARE_UPDATE"}});

    QMenu* help = addMenu(bar, "IDS_HELP");
    watch(help);
    addItems(help, "HELP", {{cmd::kAbout, "IDM_ABOUT"}});

    // F4 has no menu item: it reads the root listing of C: and shows nothing.
    auto* rootListing = new QAction(this);
    rootListing->setShortcut(QKeySequence(Qt::Key_F4));
    rootListing->setShortcutContext(Qt::ApplicationShortcut);
    // An action outside every menu has to be added to a widget, or its shortcut would not work.
    addAction(rootListing);
    m_router.Bind(cmd::kReadRootListing, rootListing);

    // Alt+Return shows the properties of what the focused pane has selected, as file managers do.
    auto* properties = new QAction(this);
    // Return and the keypad's Enter are different keys to Qt, so both are listed.
    properties->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    properties->setShortcutContext(Qt::ApplicationShortcut);
    addAction(properties);
    m_router.Bind(cmd::kProperties, properties);

    // F10 opens the first menu; Shift+F10 and the Menu key the focused pane's context menu.
    auto* openMenuBar = new QAction(this);
    openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    // Limited to this window, unlike the command shortcuts, so that F10 in a dialog does not open
    // the menu behind it.
    openMenuBar->setShortcutContext(Qt::WindowShortcut);
    addAction(openMenuBar);
    connect(openMenuBar, &QAction::triggered, this, [bar] {
        if (!bar->actions().isEmpty()) {
            bar->setActiveAction(bar->actions().constFirst());
        }
    });
    auto* contextMenu = new QAction(this);
    contextMenu->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    contextMenu->setShortcutContext(Qt::WindowShortcut);
    addAction(contextMenu);
    connect(contextMenu, &QAction::triggered, this, &CMainFrame::OpenContextMenuOfFocus);

    // Comes last, when every title and item has its text; one added later would not be considered.
    AssignMnemonics(*bar);
}

// Sends the focused widget the same event the system sends for the keyboard, so the pane's usual
// context menu code runs.
void CMainFrame::OpenContextMenuOfFocus() {
    QWidget* focus = QApplication::focusWidget();
    // A shortcut that arrives while another window has the focus is dropped.
    if (focus == nullptr || focus->window() != this) {
        return;
    }
    // The menu opens at the current item, or at the middle of a pane without one.
    QWidget* target = focus;
    QPoint at = focus->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
        // Item views take context menu events at their viewport, and visualRect is in viewport
        // coordinates, so the position has to be as well.
        target = view->viewport();
        const QRect item = view->visualRect(view->currentIndex());
        // visualRect is invalid without a current item, and lies outside the viewport when the
        // item is scrolled away. Both cases use the middle, so the menu does not open beyond the
        // pane.
        at = item.isValid() && target->rect().intersects(item) ? item.center()
                                                               : target->rect().center();
    }
    // The event can live on the stack because sendEvent delivers it before returning and does not
    // take ownership.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &event);
}

// Pane 0 takes the spare width and may be covered by temporary status messages; panes 1 to 3 hold
// total, used and free space and are permanent.
void CMainFrame::CreateStateWindow() {
    QStatusBar* bar = statusBar();
    for (std::size_t i = 0; i < m_statePanes.size(); ++i) {
        m_statePanes[i] = new QLabel(bar);
        if (i == 0) {
            m_statePanes[i]->setMinimumWidth(280);
            bar->addWidget(m_statePanes[i], 1);
        } else {
            m_statePanes[i]->setMinimumWidth(130);
            m_statePanes[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            bar->addPermanentWidget(m_statePanes[i]);
        }
    }
    m_statePanes[1]->setText(Text("STATE WINDOW", "IDS_ENTIRE_SPACE") + QStringLiteral(" 0 KB"));
    m_statePanes[2]->setText(Text("STATE WINDOW", "IDS_USED_SPACE") + QStringLiteral(" 0 KB"));
    m_statePanes[3]->setText(Text("STATE WINDOW", "IDS_FREE_SPACE") + QStringLiteral(" 0 KB"));
}

// One of the three signs is enough. An active timer alone counts as an operation, and so does a
// pending one whose timer is stopped, as during the question in closeEvent.
bool CMainFrame::OperationRunning() const {
    return m_bIdle == 0 || m_nPendingOp != kNoOperation || m_timer->isActive();
}

// False when no pane has had the focus yet. The device door asks this to decide whether Folder Up
// would reach the recorder.
bool CMainFrame::DevicePaneActive() const {
    const CommandTarget* pane = m_router.ActivePane();
    return pane != nullptr && (pane == m_deviceTree || pane == m_deviceList);
}

QString CMainFrame::StatePaneText(int pane) const {
    return pane >= 0 && pane < 4 ? m_statePanes[static_cast<std::size_t>(pane)]->text() : QString();
}

// An areaFlag of 1 shows free space alone: with status Ok, panes 1 and 2 are emptied and pane 3 is
// filled. On any failure all three are emptied and info is not read, so the caller may pass it
// unfilled.
void CMainFrame::UpdateStateWindow(int areaFlag, LinkStatus status, const DriveInfo& info) {
    const bool ok = status == LinkStatus::Ok;
    const bool showAll = ok && areaFlag != 1;
    m_statePanes[1]->setText(showAll ? Text("STATE WINDOW", "IDS_ENTIRE_SPACE") + QLatin1Char(' ') +
                                           FormatSize(info.TotalBytes())
                                     : QString());
    m_statePanes[2]->setText(showAll ? Text("STATE WINDOW", "IDS_USED_SPACE") + QLatin1Char(' ') +
                                           FormatSize(info.UsedBytes())
                                     : QString());
    m_statePanes[3]->setText(ok ? Text("STATE WINDOW", "IDS_FREE_SPACE") + QLatin1Char(' ') +
                                      FormatSize(info.FreeBytes())
                                : QString());
}

void CMainFrame::ShowConnection(bool connected) {
    m_bConnected = connected ? 1 : 0;
    if (!connected) {
        // Figures of a recorder that is gone would be stale the moment they stayed.
        for (int pane = 1; pane <= 3; ++pane) {
            m_statePanes[static_cast<std::size_t>(pane)]->clear();
        }
    }
    // The icon is replaced only when the shown state changes, so repeated calls with the same
    // result cost nothing. The null test covers a call before the toolbar exists.
    if (m_connectAction != nullptr && m_bShownConnected != connected) {
        m_bShownConnected = connected;
        m_connectAction->setIcon(
            ToolbarIcon(connected ? QStringLiteral("connect") : QStringLiteral("connect-off")));
    }
}

void CMainFrame::RefreshAllPanes() {
    // Refuses the PC panes as well, so nothing is refreshed in part while the recorder is taken.
    if (!MayUseDevice()) {
        return;
    }
    m_pcTree->RefreshTree();
    m_pcList->ShowPcEntries();
    // Without a connection the device tree is left as it is.
    if (m_bConnected == 1) {
        m_deviceTree->Tree()->RefreshTree();
    }
}

// An empty result means the user has already been told, so callers just stop and show no message
// of their own.
std::optional<std::string> CMainFrame::ToWire(const QString& path) {
    auto wire = ToDeviceText(path.toStdString());
    if (!wire) {
        ShowNameNotSendable(path);
    }
    return wire;
}

void CMainFrame::ShowNameNotSendable(const QString& path) {
    // The path is put into the quoted part before the translated text is added, so a percent sign
    // in that text is not taken for a placeholder.
    ShowMessageBox(
        this, Text("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"),
        QStringLiteral("'%1' ").arg(path) + Text("LOADSTRING", "IDS_MSG_NAME_NOT_SENDABLE"),
        BoxIcon::Stop);
}

void CMainFrame::ShowMessage(const char* captionKey, const char* textKey, BoxIcon icon) {
    ShowMessageBox(this, Text("MESSAGE_CAPTION", captionKey), Text("LOADSTRING", textKey), icon);
}

void CMainFrame::ReadRootListing() {
    if (!MayUseDevice()) {
        return;
    }
    // A buffer of its own keeps the listings the frame holds for its panes untouched. It is freed
    // on return; the count and the status are not used.
    auto scratch = std::make_unique<ListingBuffer>();
    std::uint32_t count = 0;
    LinkReadListing("c:\\", count, *scratch);
}

bool CMainFrame::OnCommand(int id) {
    if (CommandBlocked(id)) {
        // Answering true counts the command as handled, so it does not travel on to the
        // application.
        return true;
    }
    switch (id) {
        case cmd::kReadRootListing:
            ReadRootListing();
            return true;
        case cmd::kAppExit:
            // Goes through closeEvent, so leaving by the menu gets the same question as the
            // window's close button.
            close();
            return true;
        case cmd::kRefresh:
            RefreshAllPanes();
            return true;
        case cmd::kImportRecordings:
            ImportNewRecordings();
            return true;
        case cmd::kImportOnPlugNothing:
            // The choice is stored straight in the profile. The check marks follow because
            // OnUpdateCommand reads it back.
            WritePlugInAction(PlugInAction::Nothing);
            return true;
        case cmd::kImportOnPlugAsk:
            WritePlugInAction(PlugInAction::Ask);
            return true;
        case cmd::kImportOnPlugAtOnce:
            WritePlugInAction(PlugInAction::ImportAtOnce);
            return true;
        default:
            // Lets the next target in the chain have the command.
            return false;
    }
}

bool CMainFrame::OnUpdateCommand(int id, CommandState& state) {
    switch (id) {
        case cmd::kReadRootListing:
        case cmd::kAppExit:
        case cmd::kRefresh:
        case cmd::kImportRecordings:
            // Enabled even during an operation as far as this target goes: the router asks the
            // gate before any target, so the busy case is settled there.
            state.enabled = true;
            return true;
        case cmd::kImportOnPlugNothing:
        case cmd::kImportOnPlugAsk:
        case cmd::kImportOnPlugAtOnce: {
            // Read afresh at each update, with no copy to keep in step. If Ask is stored, only
            // kImportOnPlugAsk comes out checked.
            const PlugInAction chosen = ReadPlugInAction();
            state.enabled = true;
            state.checked =
                (id == cmd::kImportOnPlugNothing && chosen == PlugInAction::Nothing) ||
                (id == cmd::kImportOnPlugAsk && chosen == PlugInAction::Ask) ||
                (id == cmd::kImportOnPlugAtOnce && chosen == PlugInAction::ImportAtOnce);
            return true;
        }
        default:
            return false;
    }
}

namespace {

// RestoreLayout and SaveLayout share these names; renaming one makes the program forget that part
// of the user's layout.
const QString kGeometryKey = QStringLiteral("Window/Geometry");
const QString kStateKey = QStringLiteral("Window/State");
const QString kRowsKey = QStringLiteral("Window/Rows");
const QString kColumnsKey = QStringLiteral("Window/Columns");

}  // namespace

// On a first run the values are empty; Qt's restore functions then return false and change
// nothing, so the sizes set earlier remain. The toolbar and splitters must exist by now.
void CMainFrame::RestoreLayout() {
    const QSettings profile = ProgramProfile();
    // Qt moves a window whose screen is gone onto one that is there.
    restoreGeometry(profile.value(kGeometryKey).toByteArray());
    restoreState(profile.value(kStateKey).toByteArray());
    m_rows->restoreState(profile.value(kRowsKey).toByteArray());
    // The two rows share their column split.
    const QByteArray columns = profile.value(kColumnsKey).toByteArray();
    // Both rows get the same bytes, since SaveLayout stores only one of them.
    m_topRow->restoreState(columns);
    m_bottomRow->restoreState(columns);
}

void CMainFrame::SaveLayout() const {
    QSettings profile = ProgramProfile();
    profile.setValue(kGeometryKey, saveGeometry());
    profile.setValue(kStateKey, saveState());
    profile.setValue(kRowsKey, m_rows->saveState());
    // The top row stands for both, as dragging either handle moves the other row along.
    profile.setValue(kColumnsKey, m_topRow->saveState());
    m_doc.SaveListSettings();
}

// Closes at once when nothing runs. Otherwise the event is refused, and a Yes is only noted in one
// of two flags; answering No leaves the flag false, so the next attempt asks again.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!OperationRunning()) {
        SaveLayout();
        event->accept();
        return;
    }
    // Leaving in the middle of a step would leave half a file behind on either side: the
    // user may have the operation stop after the file in progress, and the window then closes.
    event->ignore();
    // The user has already agreed to quit, so further attempts to close are ignored without a
    // second question.
    if (m_bQuitWhenStepEnds || m_bQuitAfterInstall) {
        return;
    }
    // A system installation stopped part way leaves a recorder that may not start: that one
    // runs to its end before the window closes.
    const bool install = InstallingSystem();
    // No step runs behind the question.
    const bool ticking = m_timer->isActive();
    // The period and the running state are read before StopTimer, because the restart below needs
    // them as they were.
    const int period = m_timer->interval();
    StopTimer();
    // The message box runs its own event loop, in which an active timer would go on ticking; that
    // is why it is stopped first.
    const bool quit = ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_QUIT_WHILE_BUSY"),
                                     Text("LOADSTRING", install ? "IDS_MSG_QUIT_AFTER_INSTALL"
                                                                : "IDS_MSG_STOP_AND_QUIT"),
                                     BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
    // Restarted only if it was running: an operation that was waiting without the timer must not
    // start to get ticks. This happens for either answer, since a stop takes effect after the
    // current file.
    if (ticking) {
        StartTimer(period);
    }
    (install ? m_bQuitAfterInstall : m_bQuitWhenStepEnds) = quit;
    // The dialog is asked to stop only for an ordinary operation. During a system installation no
    // stop is requested, and there may be no dialog at all.
    if (quit && !install && m_pProgressDlg) {
        m_pProgressDlg->RequestStop(true);
    }
}

}  // namespace kemo::app
