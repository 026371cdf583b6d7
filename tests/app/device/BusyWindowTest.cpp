// SPDX-License-Identifier: MIT
// One operation at a time: while a transfer or a delete queue runs, nothing the user presses,
// clicks or opens reaches the recorder, and the operation ends as if left alone.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/Mnemonics.h"
#include "app/windows/TransferProgressDlg.h"
#include "app/windows/WaitWnd.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// Every command that reaches the recorder.
constexpr int kDeviceCommands[] = {
    cmd::kFileRename, cmd::kFileDelete,     cmd::kFolderNew,       cmd::kFileDownload,
    cmd::kFileUpload, cmd::kFolderDownload, cmd::kCheckConnection, cmd::kReadRootListing,
    cmd::kRefresh,    cmd::kInitSdCard,     cmd::kInitSystem,      cmd::kFirmwareUpdate,
    cmd::kAbout,
};

// The rows below take the fixture by reference and the fixture is defined after them, so its name
// has to be known here.
class BusyWindowTest;

// One operation of the busy test. The test body writes recorderIni and calls prepare before the
// program starts, calls start once the PC folder is shown, and calls check after the operation has
// gone idle.
struct OperationRow {
    const char* name;
    const char* recorderIni;
    std::function<void(BusyWindowTest&)> prepare;  // the disks before the program starts
    std::function<void(BusyWindowTest&)> start;
    std::function<void(BusyWindowTest&)> check;  // the disks once it has ended
};

// GoogleTest picks this up by argument lookup and prints the row's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const OperationRow& row, std::ostream* out) {
    *out << row.name;
}

// Steps an operation by hand while a user's actions are played against it. Pokes builds the list
// of actions, and PokeWhileRunning runs one, advances the test clock and calls the timer tick
// before it takes the next. The using declarations make the inherited helpers public, because the
// lambdas in kOperations are not members of the fixture.
class BusyWindowTest : public DeviceBrowserTest {
public:
    // What the table's rows use.
    using DeviceBrowserTest::App;
    using DeviceBrowserTest::AreaC;
    using DeviceBrowserTest::Frame;
    using DeviceBrowserTest::PcFolder;
    using DeviceBrowserTest::RunInList;
    using DeviceBrowserTest::SelectInList;

    CPcListView& PcList() { return *Frame().PcListView(); }
    // Reads the PC folder into the PC pane; the download row needs this before it can select
    // big.bin there.
    void ShowPcFolder() { Doc().ReadPcFolder(QString::fromStdString(PcFolder().string())); }

    std::vector<QAction*> MenuActions() {
        std::vector<QAction*> found;
        // The lambda calls itself for submenus, so it needs a named std::function that it can
        // capture by reference. An entry that opens a submenu is descended into and not returned
        // itself; separators are dropped.
        const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu() != nullptr) {
                    collect(action->menu());
                } else if (!action->isSeparator()) {
                    found.push_back(action);
                }
            }
        };
        for (QAction* top : Frame().menuBar()->actions()) {
            if (top->menu() != nullptr) {
                collect(top->menu());
            }
        }
        return found;
    }

    // Goes through the bar's actions in order and keeps those shown as a QToolButton. The cast
    // gives null for other widgets, such as separators, and they are left out.
    std::vector<QToolButton*> ToolButtons() {
        std::vector<QToolButton*> buttons;
        auto* bar = Frame().findChild<QToolBar*>(QStringLiteral("MainToolBar"));
        for (QAction* action : bar->actions()) {
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                buttons.push_back(button);
            }
        }
        return buttons;
    }

    // A key as the user presses it: to the focused widget of the active main window.
    void PressKey(Qt::Key key) {
        Frame().activateWindow();
        // Focus belongs to the active window, so the key must wait for activation. A failure here
        // leaves just this helper; the calling poke carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QWidget* target = QApplication::focusWidget();
        // With no focused widget the key goes to the main window itself.
        QTest::keyClick(target != nullptr ? target : &Frame(), key);
        Settle();
    }

    void DoubleClickInList(const QString& name) {
        // The position in ListNames is used as the row in the model, so both must have the same
        // order: the third name is row 2. A name that is not listed makes the call do nothing.
        const std::vector<QString> names = ListNames();
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) {
            return;
        }
        QTreeView* view = List().DetailsView();
        const QRect rect =
            view->visualRect(List().Model()->index(static_cast<int>(found - names.begin()), 0));
        // visualRect gives viewport coordinates, so the click has to be sent to the viewport and
        // not to the view.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        Settle();
    }

    // Everything a user can do to the window that would reach the recorder, each step named.
    std::vector<std::pair<std::string, std::function<void()>>> Pokes() {
        // Nothing is done to the window while the list is built. The actions run later, when the
        // loop variables are gone, so pane and key are captured by value.
        std::vector<std::pair<std::string, std::function<void()>>> pokes;
        const std::pair<CommandTarget*, const char*> panes[] = {
            {&TreeView(), "tree"}, {&List(), "list"}, {&PcList(), "PC list"}};
        for (const auto& entry : panes) {
            // Plain locals are needed here, since lambdas before C++20 cannot capture the names of
            // a structured binding.
            CommandTarget* pane = entry.first;
            const char* paneName = entry.second;
            // Five keys in three panes give 15 pokes. The pane is made active first, because the
            // router sends the key's command according to the active pane.
            for (Qt::Key key : {Qt::Key_F5, Qt::Key_F4, Qt::Key_F9, Qt::Key_F2, Qt::Key_Delete}) {
                pokes.emplace_back(std::string("key ") +
                                       QKeySequence(key).toString().toStdString() + " in the " +
                                       paneName,
                                   [this, pane, key] {
                                       App().Router().SetActivePane(pane);
                                       PressKey(key);
                                   });
            }
            // A disabled state is not enough: Execute must refuse the command too, as a caller can
            // reach it without looking at the state.
            pokes.emplace_back(std::string("every command in the ") + paneName, [this, pane] {
                App().Router().SetActivePane(pane);
                for (int id : kDeviceCommands) {
                    EXPECT_FALSE(App().Router().StateOf(id).enabled) << id;
                    EXPECT_FALSE(App().Router().Execute(id)) << id;
                }
                // Going up one level is checked for the two device panes; for the PC list nothing
                // is asserted about it.
                if (pane != &PcList()) {
                    EXPECT_FALSE(App().Router().StateOf(cmd::kFolderUp).enabled);
                    EXPECT_FALSE(App().Router().Execute(cmd::kFolderUp));
                }
            });
        }
        pokes.emplace_back("every menu entry", [this] {
            // The entries are collected once, but the running state is asked again before each of
            // them, since a trigger or the events settled after it may let the operation move on.
            for (QAction* action : MenuActions()) {
                // Once the operation has ended the entries may run; they are not the test's.
                if (Frame().OperationRunning() &&
                    WithoutMnemonic(action->text()) != T("FILE", "ID_APP_EXIT")) {
                    action->trigger();
                    Settle();
                }
            }
        });
        pokes.emplace_back("every toolbar button", [this] {
            for (QToolButton* button : ToolButtons()) {
                QTest::mouseClick(button, Qt::LeftButton);
                Settle();
            }
        });
        pokes.emplace_back("the Connection button is disabled", [this] {
            EXPECT_FALSE(App().Router().ActionFor(cmd::kCheckConnection)->isEnabled());
        });
        // These calls go straight to the handlers, past the router and its enabled states, so the
        // handlers have to hold back by themselves. No result is looked at here: a stray effect
        // shows as a box or a changed tree after the poke, or in the row's final check of the
        // disks.
        pokes.emplace_back("the commands the context menus send", [this] {
            for (int id : {cmd::kFolderNew, cmd::kFileRename, cmd::kFileDelete, cmd::kFolderUp,
                           cmd::kRefresh}) {
                TreeView().OnCommand(id);
                List().OnCommand(id);
            }
            List().OnCommand(cmd::kFileUpload);
            PcList().OnCommand(cmd::kFileDownload);
            PcList().OnCommand(cmd::kFolderDownload);
            for (int id : {cmd::kCheckConnection, cmd::kInitSdCard, cmd::kInitSystem,
                           cmd::kFirmwareUpdate}) {
                Doc().OnCommand(id);
            }
            Frame().OnCommand(cmd::kReadRootListing);
            Frame().OnCommand(cmd::kRefresh);
        });
        pokes.emplace_back("right-click on the SD card", [this] {
            // Top(1) is D:, the SD card. The whole menu must be disabled, whatever entries it has.
            QTreeWidgetItem* sd = Top(1);
            ASSERT_NE(sd, nullptr);
            const MenuSeen menu = SeeMenu([&] { Tree().OpenContextMenu(sd, QPoint(10, 10)); });
            ASSERT_TRUE(menu.opened);
            for (const MenuItemSeen& item : menu.items) {
                EXPECT_FALSE(item.enabled) << item.text.toStdString();
            }
        });
        pokes.emplace_back("the device list's background menu", [this] {
            // Without a selection the list opens its background menu. Just refresh and new folder
            // are required to be disabled in it; the other entries may stay usable.
            List().DetailsView()->clearSelection();
            const MenuSeen menu = SeeMenu([&] { List().OpenContextMenu(QPoint(10, 10)); });
            ASSERT_TRUE(menu.opened);
            for (const MenuItemSeen& item : menu.items) {
                if (item.text == T("LIST DOWN BACK CONTEXT", "ID_REFRESH_JOQ_LIST") ||
                    item.text == T("LIST DOWN BACK CONTEXT", "ID_FOLDER_NEW")) {
                    EXPECT_FALSE(item.enabled) << item.text.toStdString();
                }
            }
        });
        // Goes to D:, to a folder of C: and back to C:, so that selecting a node is tried on both
        // drives and at both depths.
        pokes.emplace_back("selecting tree nodes", [this] {
            Tree().setCurrentItem(Top(1));
            Tree().setCurrentItem(Child(Top(0), "VOICE"));
            Tree().setCurrentItem(Top(0));
        });
        // Opening a node may call for its contents from the recorder. C: is closed and opened
        // again, so it is left expanded for the pokes that follow.
        pokes.emplace_back("expanding and collapsing", [this] {
            Top(1)->setExpanded(true);
            if (QTreeWidgetItem* voice = Child(Top(0), "VOICE")) {
                voice->setExpanded(true);
            }
            Top(0)->setExpanded(false);
            Top(0)->setExpanded(true);
        });
        // repaint draws at once, where update would leave the drawing to a later event.
        pokes.emplace_back("the caption repainted", [this] { TreeView().repaint(); });
        pokes.emplace_back("double-clicking a folder in the list",
                           [this] { DoubleClickInList(QStringLiteral("VOICE")); });
        return pokes;
    }

    // Runs every poke between two steps of the operation; false when it ended too early.
    bool PokeWhileRunning() {
        // There are 28 pokes, 18 from the three panes and 10 after them, so an operation has to
        // last through at least 27 ticks to get to the last one. The rows in kOperations are
        // slowed down for this.
        for (const auto& [name, poke] : Pokes()) {
            SCOPED_TRACE(name);
            // A poke after the end would really run its command, and its effects would be taken
            // for a leak, so the loop stops here and reports the row as too short.
            if (!Frame().OperationRunning()) {
                ADD_FAILURE() << "the operation ended before: " << name;
                return false;
            }
            poke();
            // The clock moves on by one interval before the tick, as if the timer had fired on
            // time; without it the operation would see no time pass.
            m_clock.Advance(Frame().TimerInterval());
            Frame().OnTimerTick();
            // The boxes are not cleared between pokes, so one stray box fails this check in its
            // own round and in the rounds after it. The first name reported is the cause.
            EXPECT_EQ(m_boxes, std::vector<Box>{}) << "a box after: " << name;
            EXPECT_EQ(TopLabels(), (std::vector<QString>{"C:[System]", "D:[SDCard]"})) << name;
        }
        return true;
    }
};

// The parameter is added in a class of its own, so that BusyWindowTest stays usable for the plain
// test at the end.
class BusyOperation : public BusyWindowTest, public ::testing::WithParamInterface<OperationRow> {};

TEST_P(BusyOperation, NothingPressedReachesTheRecorderAndTheOperationEndsIntact) {
    const OperationRow& row = GetParam();
    // The pokes look for VOICE in the tree and in the list, and expand both it and D:, so these
    // folders must exist before the program starts.
    MakeFolder(AreaC() / "VOICE" / "2007");
    MakeFolder(AreaD() / "MP3");
    SetRecorderIni(row.recorderIni);
    row.prepare(*this);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ShowPcFolder();
    // The ASSERTs inside a row's lambda leave just the lambda; this wrapper turns such a failure
    // into the end of the test.
    ASSERT_NO_FATAL_FAILURE(row.start(*this));
    ASSERT_TRUE(Frame().OperationRunning());
    m_boxes.clear();  // the delete question

    ASSERT_TRUE(PokeWhileRunning());
    ASSERT_TRUE(TickUntilIdle(5000));

    EXPECT_TRUE(m_boxes.empty());
    row.check(*this);
    EXPECT_FALSE(Frame().OperationRunning());
    // The last pane the pokes made active was the PC list. The idle state is asked for the tree,
    // to show that the commands become available again once the operation is over.
    App().Router().SetActivePane(&TreeView());
    EXPECT_TRUE(App().Router().StateOf(cmd::kCheckConnection).enabled) << "idle again";
    EXPECT_TRUE(App().Router().StateOf(cmd::kRefresh).enabled);
}

// Both transfer rows use these bytes, as the source file and as the expected copy.
const std::string kBig = PatternBytes(8'000'000, 7);

// Download goes from the PC to the recorder and Upload the other way, as their prepare and check
// steps show. For Download, 8,000,000 bytes drained at 256 per millisecond take about 31,250 ms,
// which leaves room for all the pokes.
const OperationRow kOperations[] = {
    OperationRow{"Download",
                 // The recorder drains its buffer slowly: the file takes many steps.
                 "[Timing]\nPendingBusyMs=30\nReceiveBufferBytes=65536\nDrainBytesPerMs=256\n"
                 "[Bus]\nSpeed=full\n",
                 [](BusyWindowTest& t) { WriteBytes(t.PcFolder() / "big.bin", kBig); },
                 [](BusyWindowTest& t) {
                     t.PcList().SelectByName(QStringLiteral("big.bin"));
                     t.App().Router().SetActivePane(&t.PcList());
                     ASSERT_TRUE(t.App().Router().Execute(cmd::kFileDownload));
                     // An open progress window proves that the transfer is still under way when
                     // start returns.
                     ASSERT_TRUE(t.Frame().m_pProgressDlg);
                 },
                 [](BusyWindowTest& t) { EXPECT_TRUE(HoldsBytes(t.AreaC() / "big.bin", kBig)); }},
    OperationRow{
        "Upload",
        // A full-speed port: the file takes many steps.
        "[Timing]\nPendingBusyMs=30\n[Bus]\nSpeed=full\n",
        [](BusyWindowTest& t) { WriteBytes(t.AreaC() / "big.bin", kBig); },
        [](BusyWindowTest& t) {
            t.SelectInList({QStringLiteral("big.bin")});
            ASSERT_TRUE(t.RunInList(cmd::kFileUpload));
            ASSERT_TRUE(t.Frame().m_pProgressDlg);
        },
        [](BusyWindowTest& t) { EXPECT_TRUE(HoldsBytes(t.PcFolder() / "big.bin", kBig)); }},
    OperationRow{
        "DeleteQueue",
        // Every delete stays busy a while on the recorder: the queue takes many steps.
        "[Timing]\nPendingBusyMs=1000\n",
        [](BusyWindowTest& t) {
            // Twelve deletes that keep the recorder busy for 1000 ms each make about 12,000 ms of
            // work.
            for (int i = 0; i < 12; ++i) {
                WriteBytes(t.AreaC() / ("take" + std::to_string(i) + ".wav"), "x");
            }
            // This file is not selected, so it must outlive the queue.
            WriteBytes(t.AreaC() / "keep.wav", "kept");
        },
        [](BusyWindowTest& t) {
            std::vector<QString> names;
            for (int i = 0; i < 12; ++i) {
                names.push_back(QStringLiteral("take%1.wav").arg(i));
            }
            t.SelectInList(names);
            ASSERT_TRUE(t.RunInList(cmd::kFileDelete));
            ASSERT_TRUE(t.Frame().m_pWaitWnd);
        },
        [](BusyWindowTest& t) {
            // VOICE was made by the test body. All twelve takes must be gone and nothing else, so
            // neither a skipped delete nor an extra one gets through.
            EXPECT_EQ(EntryNames(t.AreaC()), (std::vector<std::string>{"VOICE", "keep.wav"}));
        }},
};

// GoogleTest puts this at the end of the test's name, so the row names must be unique and hold
// just letters, digits and underscores.
std::string RowName(const ::testing::TestParamInfo<OperationRow>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Operations, BusyOperation, ::testing::ValuesIn(kOperations), RowName);

// The keys of the busy test reach the commands when nothing runs, so their silence above is
// the gate's doing.
TEST_F(BusyWindowTest, KeysRunTheirCommandsWhenIdle) {
    MakeFolder(AreaC() / "VOICE" / "2007");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The open node serves as a marker: a rebuilt tree starts with VOICE closed, so its state
    // later tells whether F9 did its work.
    Child(Top(0), "VOICE")->setExpanded(true);
    ASSERT_EQ(ChildLabels(Child(Top(0), "VOICE")), (std::vector<QString>{"2007"}));

    App().Router().SetActivePane(&TreeView());
    PressKey(Qt::Key_F9);  // the device side is rebuilt: VOICE closed again

    ASSERT_NE(Child(Top(0), "VOICE"), nullptr);
    EXPECT_FALSE(Child(Top(0), "VOICE")->isExpanded());
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
}  // namespace kemo::app::test
