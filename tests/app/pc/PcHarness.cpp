// SPDX-License-Identifier: MIT
#include "PcHarness.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/Mnemonics.h"
#include "link/LinkFacade.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::app::test {

// Runs the whole program inside a temporary folder and gives the tests short ways to drive its PC
// side. The constructor builds the folders, points the environment and working directory at them
// and hooks the message boxes; Start then attaches the recorder and brings up the program, and the
// destructor undoes it all. The accessors dereference what Start created, so they may be used only
// after it. Menus are handled by a timer queued before the menu opens, and the scheduler is
// stepped by hand on the virtual clock.
void PrintTo(const MenuItemSeen& item, std::ostream* out) {
    *out << "{\"" << item.text.toStdString() << "\"" << (item.enabled ? "" : ", greyed")
         << (item.checked ? ", checked}" : "}");
}

QString Named(const char* section, const char* key) {
    return QLatin1String(section) + QLatin1Char('/') + QLatin1String(key);
}

PcTest::PcTest()
    : m_previousDirectory(QDir::currentPath()),
      m_previousHome(qgetenv("HOME")),
      m_previousDataHome(qgetenv("XDG_DATA_HOME")),
      m_previousConfigHome(qgetenv("XDG_CONFIG_HOME")) {
    std::string pattern = (fs::temp_directory_path() / "kemo-pc-XXXXXX").string();
    // The call replaces the X's inside the string itself, so the pattern becomes the real path. On
    // failure the constructor returns before it touches the environment.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    m_root = pattern;
    fs::create_directories(m_root / "wd");
    fs::create_directories(m_root / "recorder" / "C");
    fs::create_directories(m_root / "recorder" / "D");
    fs::create_directories(m_root / "pc");
    fs::create_directories(Home());
    qputenv("HOME", QFile::encodeName(Q(Home())));
    // Without this variable the desktop data falls back to .local/share below HOME, which is where
    // TrashFiles looks.
    qunsetenv("XDG_DATA_HOME");
    // The profile too: what one test chooses is not the next one's start.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Q(Home() / ".config")));
    WriteBytes(m_root / "wd" / "KEMO_def.txt",
               NamedCatalog({{"FILE_ETC/IDS_NEW_FOLDER", "New Folder"}}));
    WriteBytes(m_root / "recorder" / "recorder.ini",
               "[Timing]\nPendingBusyMs=30\nReceiveBufferBytes=1048576\nDrainBytesPerMs=1048576\n");
    EXPECT_TRUE(QDir::setCurrent(Q(m_root / "wd")));
    // The hook reads m_answer at the moment a box opens, so a test can change the answer at any
    // time before that. A box with only an OK button ignores it.
    SetMessageBoxHook(
        [this](const QString& caption, const QString& text, BoxIcon icon, BoxButtons buttons) {
            m_boxes.push_back({caption, text, icon, buttons});
            return buttons == BoxButtons::Ok ? BoxAnswer::Ok : m_answer;
        });
}

PcTest::~PcTest() {
    // The hook captures this fixture, so it is removed only after the program has gone; a box
    // shown during shutdown still finds m_boxes.
    m_app.reset();
    m_recorder.reset();
    // A pending command leaves the channel open on this recorder; a one-shot request closes it.
    LinkHandshake();
    SetMessageBoxHook(nullptr);
    QDir::setCurrent(m_previousDirectory);
    qputenv("HOME", m_previousHome);
    qputenv("XDG_CONFIG_HOME", m_previousConfigHome);
    // An unset variable was read as an empty value, so empty is put back as unset.
    if (m_previousDataHome.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }
    std::error_code ignored;
    // The error-code forms are used because a destructor must not throw.
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_root, ignored);
}

void PcTest::Start() {
    m_app = std::make_unique<CZLDApp>(1033);
    StartOptions options;
    options.showLoadingWindow = false;
    static int counter = 0;
    // The process id and the counter keep names apart between parallel test runs and between tests
    // of one run.
    options.instanceName = QStringLiteral("KemoPcTest-%1-%2").arg(::getpid()).arg(++counter);
    // The recorder has to be attached before InitInstance, since the program connects during
    // start-up, as the check of m_bConnected shows.
    m_recorder = std::make_unique<recorder::AttachedRecorder>(
        recorder::LoadRecorderConfig(m_root / "recorder", 1252));
    ASSERT_TRUE(m_app->InitInstance(options));
    ASSERT_EQ(Frame().m_bConnected, 1) << "the recorder answers at start-up";
    ASSERT_TRUE(m_boxes.empty()) << "start-up shows no message";
}

CMainFrame& PcTest::Frame() const {
    return *m_app->MainFrame();
}

CZLDDoc& PcTest::Doc() const {
    return *m_app->Document();
}

CPcListView& PcTest::List() const {
    return *Frame().PcListView();
}

CZLDView& PcTest::Tree() const {
    return *Frame().PcTreeView();
}

fs::path PcTest::Pc(const std::string& name) const {
    return name.empty() ? m_root / "pc" : m_root / "pc" / name;
}

void PcTest::ShowPcFolder(const fs::path& folder) {
    Tree().RevealFolder(Q(folder));
    // The document's path is cleaned first, so a trailing slash does not make equal folders
    // differ.
    ASSERT_EQ(QDir::cleanPath(Doc().GetPcPath()), Q(folder)) << "the tree lists the folder";
}

void PcTest::Select(const std::vector<std::string>& names) {
    // Names are added one by one to the selection. The count below therefore also fails if a name
    // is not found or something else was already selected.
    for (const std::string& name : names) {
        List().SelectByName(QString::fromStdString(name));
    }
    ASSERT_EQ(List().SelectedCount(), static_cast<int>(names.size()));
}

std::vector<std::string> PcTest::Shown() const {
    std::vector<std::string> names;
    for (const QString& name : List().ShownNames()) {
        names.push_back(name.toStdString());
    }
    return names;
}

std::vector<MenuItemSeen> PcTest::SeeMenu(const std::function<void()>& open) {
    std::vector<MenuItemSeen> seen;
    // The menu runs its own event loop; this runs inside it, once the menu is up.
    QTimer::singleShot(0, [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        // A std::function is used so that the lambda can call itself for sub-menus. Separators are
        // left out, so expected lists hold only real items.
        const std::function<void(QMenu*)> collect = [&](QMenu* m) {
            for (QAction* action : m->actions()) {
                if (action->isSeparator()) {
                    continue;
                }
                seen.push_back(
                    {WithoutMnemonic(action->text()), action->isEnabled(), action->isChecked()});
                if (action->menu() != nullptr) {
                    collect(action->menu());
                }
            }
        };
        collect(menu);
        // Closing the menu ends its event loop, which lets the call to open below return.
        menu->close();
    });
    open();
    Settle();  // a menu that never opened leaves the timer behind
    return seen;
}

void PcTest::ChooseInMenu(const std::function<void()>& open, const QString& text) {
    bool found = false;
    QTimer::singleShot(0, [&found, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            // Only the top level of the menu is searched, and a greyed item counts as not found.
            if (WithoutMnemonic(action->text()) == text && action->isEnabled()) {
                found = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    open();
    Settle();
    EXPECT_TRUE(found) << "no enabled item " << text.toStdString();
}

// Steps the clock by the timer's own interval and then ticks, until the timer stops or maxTicks is
// used up. True means the timer has stopped; if it was not running, that is true after no ticks at
// all.
bool PcTest::RunScheduler(int maxTicks) {
    for (int tick = 0; tick < maxTicks && Frame().TimerActive(); ++tick) {
        m_clock.Advance(static_cast<std::uint32_t>(Frame().TimerInterval()));
        Frame().OnTimerTick();
    }
    return !Frame().TimerActive();
}

}  // namespace kemo::app::test
