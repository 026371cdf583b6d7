// SPDX-License-Identifier: MIT
#include "DeviceBrowserHarness.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/texts/Texts.h"
#include "app/windows/Mnemonics.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "link/DeviceLink.h"
#include "link/DeviceText.h"
#include "recorder/EmulatedRecorder.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::app::test {

namespace {

// Works only while a test is current, because gtest's current_test_info() is null otherwise. The
// fixture's constructor meets that condition, and so does StartProgram().
std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterized tests carry slashes in both parts of their name, and the result is used as one
    // folder name. "Keys/DeviceListSortTest" and "SortsFoldersFirstThenByKey/0" become
    // "Keys-DeviceListSortTest-SortsFoldersFirstThenByKey-0".
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
    return name;
}

// The language file with some values replaced; keys not found in their section are added there.
std::string WithOverrides(const std::string& original, const TextOverrides& overrides) {
    std::istringstream in(original);
    std::ostringstream out;
    std::string line;
    std::string section;
    // A working copy: every override written is erased from it, so what is left after the last
    // line belongs to sections the file does not have.
    std::map<std::string, std::map<std::string, std::string>> pending = overrides;
    // Writes the overrides not yet used for the section being left, so it has to run before the
    // next header goes out. With "[A]", "x=1", "y=2" and overrides x=9 and z=3 for A, the result
    // is "[A]", "x=9", "y=2", "z=3".
    const auto flush = [&] {
        auto it = pending.find(section);
        if (it != pending.end()) {
            for (const auto& [key, value] : it->second) {
                out << key << '=' << value << '\n';
            }
            pending.erase(it);
        }
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            flush();
            // For "[ETC]" the bracket is found at 4, so three characters are taken from position
            // 1. Whatever follows the bracket, such as a carriage return kept by the binary read,
            // stays out of the section name.
            section = line.substr(1, line.find(']') - 1);
            out << line << '\n';
            continue;
        }
        const auto eq = line.find('=');
        auto it = pending.find(section);
        if (eq != std::string::npos && it != pending.end()) {
            auto key = it->second.find(line.substr(0, eq));
            if (key != it->second.end()) {
                out << key->first << '=' << key->second << '\n';
                // Without this the flush at the section's end would write the key a second time.
                it->second.erase(key);
                continue;
            }
        }
        out << line << '\n';
    }
    // The last section has no header after it to trigger its flush.
    flush();
    for (const auto& [name, keys] : pending) {
        out << '[' << name << "]\n";
        for (const auto& [key, value] : keys) {
            out << key << '=' << value << '\n';
        }
    }
    return out.str();
}

}  // namespace

// m_recorderRoot is built from m_root and so relies on m_root being declared first. Process id and
// test name together keep test processes that run side by side out of each other's folders.
DeviceBrowserTest::DeviceBrowserTest()
    : m_root(fs::temp_directory_path() /
             ("kemo-device-" + std::to_string(::getpid()) + "-" + TestName())),
      m_recorderRoot(m_root / "recorder"),
      m_previousDirectory(QDir::currentPath()) {
    fs::remove_all(m_root);
    // Also creates ROOT/recorder, which has to exist before SetRecorderIni() below, since an
    // ofstream makes no folders.
    fs::create_directories(AreaC());
    fs::create_directories(AreaD());
    fs::create_directories(PcFolder());
    fs::create_directories(m_root / "work");
    // Pending commands answer after 30 ms of virtual time, so a few ticks finish them.
    SetRecorderIni("[Timing]\nPendingBusyMs=30\n");
    // The hook captures this, so it must not outlive the fixture; the destructor takes it out
    // before anything else. Boxes other than Yes/No are answered Ok whatever m_answer says.
    SetMessageBoxHook(
        [this](const QString& caption, const QString& text, BoxIcon icon, BoxButtons buttons) {
            m_boxes.push_back({caption, text, icon, buttons});
            return buttons == BoxButtons::YesNo ? m_answer : BoxAnswer::Ok;
        });
}

// The program goes before the recorder, so it shuts down while the recorder object still exists.
// The link is not a member of the fixture, so its transfer and channel are ended by hand rather
// than left for the next test.
DeviceBrowserTest::~DeviceBrowserTest() {
    SetMessageBoxHook(nullptr);
    m_app.reset();
    TheDeviceLink().EndTransfer();
    TheDeviceLink().channel().CloseChannel();
    m_recorder.reset();
    // The working directory lies inside m_root, so it is put back before the folder is deleted.
    // The error_code overload is used there because an exception leaving a destructor would end
    // the whole test run.
    QDir::setCurrent(m_previousDirectory);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

// The ASSERT macros only return from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well. The language file, the working directory and the recorder are all in place
// before CZLDApp is constructed.
void DeviceBrowserTest::StartProgram(const Start& start) {
    std::ifstream in(fs::path(KEMO_TEST_LANG_DIR) / start.languageFile, std::ios::binary);
    std::ostringstream original;
    original << in.rdbuf();
    ASSERT_FALSE(original.str().empty()) << start.languageFile;
    // The catalog reads the language's own file from the working directory (KEMO_def.txt for
    // every language without one, English among them).
    const std::uint8_t index = LanguageIndexForLanguageId(start.languageId);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the program reads it.
    std::ofstream(m_root / "work" / LanguageFileName(index), std::ios::binary)
        << WithOverrides(original.str(), start.texts);
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString((m_root / "work").string())));
    // Has to precede Plug(), which hands m_codePage to the recorder's configuration.
    m_codePage = CodePageForLanguage(start.languageId);
    if (start.recorder) {
        Plug();
    }
    m_app = std::make_unique<CZLDApp>(start.languageId);
    StartOptions options;
    options.showLoadingWindow = false;
    options.instanceName = QStringLiteral("kemo-device-test-%1-%2")
                               .arg(::getpid())
                               .arg(QString::fromStdString(TestName()));
    ASSERT_TRUE(m_app->InitInstance(options));
}

void DeviceBrowserTest::MakeFolder(const fs::path& path) {
    fs::create_directories(path);
}

// Replaces the whole file. A test that sets only a [Text] section thereby drops the [Timing] lines
// the constructor wrote.
void DeviceBrowserTest::SetRecorderIni(const std::string& text) {
    std::ofstream(m_recorderRoot / "recorder.ini", std::ios::binary) << text;
}

// The old recorder is released first; plain assignment would construct the new one while the old
// one still held the same folder.
void DeviceBrowserTest::Plug() {
    m_recorder.reset();
    m_recorder = std::make_unique<recorder::AttachedRecorder>(
        recorder::LoadRecorderConfig(m_recorderRoot, m_codePage));
}

void DeviceBrowserTest::Remove() {
    Unplug();
    m_recorder.reset();
}

// Needs a recorder object: valid after Plug() and still after Unplug(), which only detaches it,
// but not after Remove().
recorder::FaultPlan& DeviceBrowserTest::Faults() {
    return m_recorder->Recorder().Faults();
}

void DeviceBrowserTest::Unplug() {
    if (m_recorder) {
        m_recorder->Detach();
    }
}

CMainFrame& DeviceBrowserTest::Frame() {
    return *m_app->MainFrame();
}
CZLDDoc& DeviceBrowserTest::Doc() {
    return *m_app->Document();
}
CTSQView& DeviceBrowserTest::TreeView() {
    return *Frame().DeviceTreeView();
}
CDeviceTreeCtrl& DeviceBrowserTest::Tree() {
    return *TreeView().Tree();
}
CTmListView& DeviceBrowserTest::List() {
    return *Frame().DeviceListView();
}

// The pane stays active afterwards, so a later Run() goes to the router with whichever pane was
// set last.
bool DeviceBrowserTest::RunInTree(int id) {
    m_app->Router().SetActivePane(&TreeView());
    return m_app->Router().Execute(id);
}

bool DeviceBrowserTest::RunInList(int id) {
    m_app->Router().SetActivePane(&List());
    return m_app->Router().Execute(id);
}

bool DeviceBrowserTest::Run(int id) {
    return m_app->Router().Execute(id);
}

std::vector<QString> DeviceBrowserTest::TopLabels() {
    std::vector<QString> labels;
    for (int i = 0; i < Tree().topLevelItemCount(); ++i) {
        labels.push_back(Tree().topLevelItem(i)->text(0));
    }
    return labels;
}

std::vector<QString> DeviceBrowserTest::ChildLabels(QTreeWidgetItem* node) {
    std::vector<QString> labels;
    for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
        labels.push_back(node->child(i)->text(0));
    }
    return labels;
}

QTreeWidgetItem* DeviceBrowserTest::Top(int i) {
    return Tree().topLevelItem(i);
}

// Compares the whole label and gives the first match, or null. A null parent also gives null, so
// lookups can be nested and checked once at the end.
QTreeWidgetItem* DeviceBrowserTest::Child(QTreeWidgetItem* parent, const QString& label) {
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == label) {
            return parent->child(i);
        }
    }
    return nullptr;
}

std::vector<QString> DeviceBrowserTest::ListNames() {
    return List().ShownNames();
}

// Starts from an empty selection and adds each name, so an empty list of names simply deselects
// everything.
void DeviceBrowserTest::SelectInList(const std::vector<QString>& names) {
    List().DetailsView()->clearSelection();
    for (const QString& name : names) {
        List().SelectByName(name);
    }
}

std::vector<QString> MenuSeen::Checked() const {
    std::vector<QString> texts;
    for (const MenuItemSeen& item : items) {
        if (item.checked) {
            texts.push_back(item.text);
        }
    }
    return texts;
}

// The timer is set before open() because open() does not return until the menu has closed. The
// callback writes to the local seen, so it must have run before this function returns; Settle()
// sees to that when no menu came up, and opened then stays false.
MenuSeen DeviceBrowserTest::SeeMenu(const std::function<void()>& open) {
    MenuSeen seen;
    // The menu runs its own event loop; this runs inside it, once the menu is up.
    QTimer::singleShot(0, [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        seen.opened = true;
        // A sub-menu's own title is not recorded; its items take its place in the order. The
        // std::function is there so that the lambda can call itself.
        const std::function<void(QMenu*)> collect = [&](QMenu* m) {
            for (QAction* action : m->actions()) {
                if (action->isSeparator()) {
                    continue;
                }
                if (action->menu() != nullptr) {
                    collect(action->menu());
                    continue;
                }
                seen.items.push_back(
                    {WithoutMnemonic(action->text()), action->isEnabled(), action->isChecked()});
            }
        };
        collect(menu);
        // Ends the menu's event loop, without which open() would never return.
        menu->close();
    });
    open();
    Settle();  // a menu that never opened leaves the timer behind
    return seen;
}

// Moves the clock by the timer's own interval and calls the tick directly, so no real time is
// spent waiting. A stopped timer alone is not enough for success: the frame must also report
// itself idle.
bool DeviceBrowserTest::TickUntilIdle(int maxTicks) {
    for (int i = 0; i < maxTicks && Frame().TimerActive(); ++i) {
        m_clock.Advance(Frame().TimerInterval());
        Frame().OnTimerTick();
    }
    return !Frame().TimerActive() && Frame().m_bIdle == 1;
}

// View mode 3 comes first because the key press is sent to the details view. If the command is
// refused, the && skips the ticking and the result is false.
bool DeviceBrowserTest::UploadEverythingShown() {
    Doc().SetPcPath(QString::fromStdString(PcFolder().string()));
    List().SetViewMode(3);
    QTest::keyClick(List().DetailsView(), Qt::Key_A, Qt::ControlModifier);
    return RunInList(cmd::kFileUpload) && TickUntilIdle();
}

QString DeviceBrowserTest::T(const char* section, const char* key) {
    return Text(section, key);
}

}  // namespace kemo::app::test
