// SPDX-License-Identifier: MIT
// The keys people use, pressed on the real window: each runs the command its menu item runs,
// and the menus show them.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "ShellHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/Mnemonics.h"
#include "app/windows/TransferProgressDlg.h"
#include "devicepane/DeviceListView.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

// Sends key events to the widgets of a shown, active main window and checks what the command did
// to the document's paths, the lists or the files on disk. A test starts the shell, calls Focus on
// a pane, makes a row current or selected, and presses the key. The focus matters because the same
// key acts on the device or on the PC depending on the pane that has it. Device changes and
// transfers need RunScheduler before the disk is checked, while folder changes show at once.
class KeysTest : public ShellTest {
protected:
    // The window is the active one and the view has the keyboard, as after a click into it.
    void Focus(QWidget* view) {
        // A hidden window can't be active or give its children the focus, so it is shown first;
        // processEvents then lets the changes take effect before they are checked.
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        view->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // These assertions only return from Focus, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(QApplication::activeWindow(), &Frame());
        ASSERT_TRUE(view->hasFocus());
    }
    // A key pressed at once after the last click, before any idle pass of the router.
    void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // No events are processed first, so a command must work from the present focus and
        // selection and not from state refreshed in idle time.
        QTest::keyClick(widget, key, modifiers);
    }
    QTreeView* DeviceView() const { return Frame().DeviceListView()->DetailsView(); }
    void MakeDeviceRowCurrent(const QString& name) {
        CTmListView* list = Frame().DeviceListView();
        const std::vector<QString> names = list->ShownNames();
        const auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end()) << name.toStdString();
        // Relies on ShownNames being in the model's row order, so a name's position is its row.
        // Setting the current index is what Enter acts on.
        DeviceView()->setCurrentIndex(
            list->Model()->index(static_cast<int>(it - names.begin()), 0));
    }
    QString DevicePath() const { return App().Document()->GetDevicePath(); }
};

// Every item of the menus with the keys it shows.
std::map<std::string, QStringList> MenuShortcuts(QMenuBar* bar) {
    std::map<std::string, QStringList> shown;
    // A std::function rather than auto, because the lambda calls itself by name to go down into
    // submenus.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu() != nullptr) {
                walk(action->menu());
            } else if (!action->isSeparator() && !action->shortcuts().isEmpty()) {
                // Items without a shortcut are left out, so the expected table lists just those
                // that have one.
                QStringList keys;
                for (const QKeySequence& key : action->shortcuts()) {
                    // PortableText gives the same names in every locale and on every platform, so
                    // the table can spell out "Ctrl+Shift+N".
                    keys << key.toString(QKeySequence::PortableText);
                }
                // Keyed by the text without its mnemonic mark; two items with the same text would
                // leave only the later one.
                shown[WithoutMnemonic(action->text()).toStdString()] = keys;
            }
        }
    };
    for (QAction* top : bar->actions()) {
        // Every entry of the bar must have a menu, as walk uses the pointer without a check.
        walk(top->menu());
    }
    return shown;
}

TEST_F(KeysTest, MenusShowTheirKeys) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The comparison below is for equality, so a shortcut added to a menu has to be added here
    // too. The order within a list counts: Backspace is first and therefore the main key of its
    // item.
    const std::map<std::string, QStringList> expected = {
        {"FILE/ID_FILE_RENAME", {QStringLiteral("F2")}},
        {"FILE/ID_FILE_DELETE", {QStringLiteral("Del")}},
        {"FILE/ID_FILE_DELETE_PERMANENTLY", {QStringLiteral("Shift+Del")}},
        {"FILE/ID_FOLDER_NEW", {QStringLiteral("Ctrl+Shift+N")}},
        {"FILE/ID_FOLDER_PREV", {QStringLiteral("Backspace"), QStringLiteral("Alt+Up")}},
        {"FILE/ID_APP_EXIT", {QStringLiteral("Ctrl+Q")}},
        {"View/ID_VIEW_HIDDEN_FILES", {QStringLiteral("Ctrl+H")}},
        {"View/ID_REFRESH_LIST", {QStringLiteral("F5")}},
        {"KEMO DEVICE/IDM_CHECK_CONNECT", {QStringLiteral("F9")}},
        {"KEMO TRANSFER/ID_IMPORT_RECORDINGS", {QStringLiteral("Ctrl+I")}},
    };
    EXPECT_EQ(MenuShortcuts(Frame().menuBar()), expected);
}

TEST_F(KeysTest, EnterOpensADeviceFolderAndBackspaceOrAltUpGoBack) {
    WriteBytes(AreaC() / "VOICE" / "memo.wav", "memo");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(DevicePath(), QStringLiteral("C:"));
    ASSERT_NO_FATAL_FAILURE(Focus(DeviceView()));

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } backs[] = {{Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Up, Qt::AltModifier}};
    for (const auto& back : backs) {
        // Done anew in each round, since going back fills the list again and the earlier current
        // row is gone.
        ASSERT_NO_FATAL_FAILURE(MakeDeviceRowCurrent(QStringLiteral("VOICE")));
        QTest::keyClick(DeviceView(), Qt::Key_Return);
        EXPECT_EQ(DevicePath(), QStringLiteral("C:\\VOICE"));
        EXPECT_EQ(Frame().DeviceListView()->ShownNames(),
                  std::vector<QString>{QStringLiteral("memo.wav")});

        // Pressed without setting the focus again: the list must still react after Enter has
        // replaced its contents.
        Press(DeviceView(), back.key, back.modifiers);
        EXPECT_EQ(DevicePath(), QStringLiteral("C:"))
            << QKeySequence(back.key | back.modifiers).toString().toStdString();
        EXPECT_EQ(Frame().DeviceListView()->ShownNames(),
                  std::vector<QString>{QStringLiteral("VOICE")});
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(KeysTest, EnterOpensAPcFolderAndBackspaceOrAltUpGoBack) {
    WriteBytes(Pc("album/song.mp3"), "song");
    ASSERT_NO_FATAL_FAILURE(Start());
    const QString pc = QString::fromStdString((Root() / "pc").string());
    App().Document()->ReadPcFolder(pc);
    CPcListView* list = Frame().PcListView();
    QTreeView* view = list->DetailsView();
    ASSERT_NO_FATAL_FAILURE(Focus(view));

    // Both ways back run through the same steps; the second round also shows that the first one
    // returned to a usable list.
    for (const Qt::Key back : {Qt::Key_Backspace, Qt::Key_Up}) {
        const std::vector<QString> names = list->ShownNames();
        const auto album = std::find(names.begin(), names.end(), QStringLiteral("album"));
        ASSERT_NE(album, names.end());
        view->setCurrentIndex(list->Model()->index(static_cast<int>(album - names.begin()), 0));
        Press(view, Qt::Key_Return);
        // cleanPath evens out a trailing slash, so the check is about the folder and not about how
        // its path is written.
        EXPECT_EQ(QDir::cleanPath(App().Document()->GetPcPath()), pc + QStringLiteral("/album"));
        EXPECT_EQ(list->ShownNames(), std::vector<QString>{QStringLiteral("song.mp3")});

        ASSERT_NO_FATAL_FAILURE(Focus(view));
        // Alt goes with the Up key alone; a plain Up would just move the current row.
        Press(view, back, back == Qt::Key_Up ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_EQ(QDir::cleanPath(App().Document()->GetPcPath()), pc);
        ASSERT_NO_FATAL_FAILURE(Focus(view));
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(KeysTest, EnterOnADeviceFileOpensNothing) {
    WriteBytes(AreaC() / "memo.wav", "memo");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Focus(DeviceView()));
    ASSERT_NO_FATAL_FAILURE(MakeDeviceRowCurrent(QStringLiteral("memo.wav")));
    // The keypad's Enter is a different Qt key from Return, used in the tests above, and so is
    // covered here.
    QTest::keyClick(DeviceView(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(DevicePath(), QStringLiteral("C:"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(KeysTest, CtrlShiftNMakesANewFolderInTheActivePane) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Focus(DeviceView()));
    Press(DeviceView(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // On the device the folder is made by the scheduler. On the PC it exists as soon as the key
    // press returns, so no run is needed further down.
    ASSERT_TRUE(RunScheduler());
    EXPECT_TRUE(fs::is_directory(AreaC() / "New Folder"));

    // The PC list has the keyboard: the folder is made on the PC.
    App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
    QWidget* pcView = Frame().PcListView()->DetailsView();
    ASSERT_NO_FATAL_FAILURE(Focus(pcView));
    Press(pcView, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(fs::is_directory(Root() / "pc" / "New Folder"));
    // Still one folder on the device, so the second key press did not act on both sides.
    EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{"New Folder"});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(KeysTest, F2AndDeleteActOnTheSelectedDeviceFile) {
    WriteBytes(AreaC() / "memo.wav", "memo");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Focus(DeviceView()));
    Frame().DeviceListView()->SelectByName(QStringLiteral("memo.wav"));

    Press(DeviceView(), Qt::Key_F2);
    // The editor is found through the focus, since it exists only while a name is being edited.
    // The cast gives null if anything else has the keyboard.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "F2 starts editing the name";
    EXPECT_EQ(editor->text(), QStringLiteral("memo.wav"));
    // Leaves the editor without renaming; otherwise the Delete below would edit the text or find a
    // different name.
    QTest::keyClick(editor, Qt::Key_Escape);

    ASSERT_NO_FATAL_FAILURE(Focus(DeviceView()));
    Press(DeviceView(), Qt::Key_Delete);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, CaptionOf("IDS_FILE_DELEDTED"));
    // The confirmation has been recorded and answered by now; the file itself goes when the
    // scheduler runs.
    ASSERT_TRUE(RunScheduler());
    EXPECT_FALSE(fs::exists(AreaC() / "memo.wav"));
}

TEST_F(KeysTest, CtrlASelectsEveryPcItem) {
    WriteBytes(Pc("a.txt"), "a");
    WriteBytes(Pc("b.txt"), "b");
    fs::create_directories(Root() / "pc" / "sub");
    ASSERT_NO_FATAL_FAILURE(Start());
    App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
    QWidget* pcView = Frame().PcListView()->DetailsView();
    ASSERT_NO_FATAL_FAILURE(Focus(pcView));
    QTest::keyClick(pcView, Qt::Key_A, Qt::ControlModifier);
    // Two files and one folder: folders count as selected items too.
    EXPECT_EQ(Frame().PcListView()->SelectedCount(), 3);
}

TEST_F(KeysTest, CtrlQClosesTheWindowButNotInTheMiddleOfATransfer) {
    const std::string content = PatternBytes(200'000, 3);
    WriteBytes(Pc("big.bin"), content);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Focus(DeviceView()));
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("big.bin"), QStringLiteral("C:\\big.bin"), content.size()));
    // Starts the queued transfer without running the scheduler, so the key press below comes in
    // the middle of it.
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(Frame().m_pProgressDlg);
    // The progress window has come up in front; the key works from there too.
    Press(Frame().m_pProgressDlg, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Frame().isVisible()) << "a transfer in progress keeps the window";

    // Lets the transfer finish. The same key must then close the window, which shows that the
    // earlier refusal was due to the transfer alone.
    ASSERT_TRUE(RunScheduler());
    ASSERT_NO_FATAL_FAILURE(Focus(DeviceView()));
    Press(DeviceView(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Frame().isVisible());
    // The refused Ctrl+Q must not have cut the transfer short: all 200,000 bytes are there.
    EXPECT_TRUE(HoldsBytes(AreaC() / "big.bin", content));
}

}  // namespace
}  // namespace kemo::app::test
