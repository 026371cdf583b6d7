// SPDX-License-Identifier: MIT
#include "ShellHarness.h"

#include <unistd.h>

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/MainFrame.h"
#include "app/PathHelpers.h"
#include "app/ZLDApp.h"
#include "link/LinkFacade.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::app::test {

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kemo-shell-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    m_path = made;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const fs::path& folder)
    : m_previous(QDir::currentPath()) {
    EXPECT_TRUE(QDir::setCurrent(QString::fromStdString(folder.string())));
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    QDir::setCurrent(m_previous);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

::testing::AssertionResult HoldsBytes(const fs::path& path, const std::string& expected) {
    if (!fs::is_regular_file(path)) {
        return ::testing::AssertionFailure() << path << " is not a file";
    }
    const std::string actual = ReadBytes(path);
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure()
           << path << " holds " << actual.size() << " bytes, expected " << expected.size()
           << "; first difference at byte " << (diff.first - actual.begin());
}

std::string PatternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = 2463534242u ^ (seed * 0x9E3779B9u);
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

std::vector<std::string> EntryNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string NamedCatalog(const std::map<std::string, std::string>& overrides) {
    std::ifstream in(KEMO_LANGUAGE_SOURCE);
    EXPECT_TRUE(in.good()) << KEMO_LANGUAGE_SOURCE;
    std::ostringstream out;
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
            out << line << '\n';
            continue;
        }
        const std::size_t equals = line.find('=', 1);  // the key "|" is one character
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string name = section + "/" + key;
        const auto given = overrides.find(name);
        out << key << '=' << (given != overrides.end() ? given->second : name) << '\n';
    }
    return out.str();
}

QString CaptionOf(const char* key) {
    return QStringLiteral("MESSAGE_CAPTION/") + QLatin1String(key);
}

QString TextOf(const char* key) {
    return QStringLiteral("LOADSTRING/") + QLatin1String(key);
}

void PrintTo(const Box& box, std::ostream* out) {
    static constexpr const char* kIcons[] = {"stop", "question", "exclamation", "information"};
    *out << "{\"" << box.caption.toStdString() << "\", \"" << box.text.toStdString() << "\", "
         << kIcons[static_cast<int>(box.icon)]
         << (box.buttons == BoxButtons::YesNo ? ", yes/no}" : "}");
}

BoxRecorder::BoxRecorder() {
    SetMessageBoxHook(
        [this](const QString& caption, const QString& text, BoxIcon icon, BoxButtons buttons) {
            m_shown.push_back({caption, text, icon, buttons});
            if (m_observer) {
                m_observer();
            }
            if (buttons == BoxButtons::Ok) {
                return BoxAnswer::Ok;
            }
            return m_answer;
        });
}

BoxRecorder::~BoxRecorder() {
    SetMessageBoxHook(nullptr);
}

ScopedSystemFolder::ScopedSystemFolder(const std::string& name)
    : m_path(fs::path(ProgramFolder().toStdString()) / name) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

ScopedSystemFolder::~ScopedSystemFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

namespace {

QString UniqueInstanceName() {
    static int counter = 0;
    return QStringLiteral("KemoShellTest-%1-%2").arg(::getpid()).arg(++counter);
}

}  // namespace

ShellTest::ShellTest() {
    fs::create_directories(Root() / "wd");
    fs::create_directories(AreaC());
    fs::create_directories(AreaD());
    fs::create_directories(Root() / "pc");
    WriteBytes(Root() / "wd" / "KEMO_def.txt",
               NamedCatalog({{"FILE_ETC/IDS_NEW_FOLDER", "New Folder"}}));
    WriteBytes(Root() / "recorder" / "recorder.ini",
               "[Timing]\nPendingBusyMs=30\nReceiveBufferBytes=1048576\nDrainBytesPerMs=1048576\n");
    m_workingDirectory = std::make_unique<ScopedWorkingDirectory>(Root() / "wd");
    m_boxes.SetObserver([this] {
        if (m_app && m_app->MainFrame() != nullptr && Frame().TimerActive()) {
            m_timerRanBehindABox = true;
        }
    });
}

ShellTest::~ShellTest() {
    m_app.reset();
    m_recorder.reset();
    // A pending command leaves the process's channel open on this recorder, which is gone now;
    // a one-shot request closes it, so the next test's recorder is found afresh.
    LinkHandshake();
}

void ShellTest::Start(RecorderMode mode) {
    m_app = std::make_unique<CZLDApp>(1033);
    StartOptions options;
    options.showLoadingWindow = false;
    options.instanceName = UniqueInstanceName();
    if (mode == RecorderMode::Emulated) {
        options.emulatedRecorder = Root() / "recorder";
    } else {
        m_recorder = std::make_unique<recorder::AttachedRecorder>(
            recorder::LoadRecorderConfig(Root() / "recorder", 1252));
    }
    ASSERT_TRUE(m_app->InitInstance(options));
    ASSERT_EQ(Frame().m_bConnected, 1) << "the recorder answers at start-up";
    ASSERT_TRUE(Boxes().empty()) << "start-up shows no message";
}

CMainFrame& ShellTest::Frame() const {
    return *m_app->MainFrame();
}

recorder::FaultPlan& ShellTest::Faults() const {
    return m_recorder->Recorder().Faults();
}

void ShellTest::PullCable() const {
    m_recorder->Detach();
}

bool ShellTest::RunScheduler(const std::function<void()>& each, int maxTicks) {
    for (int tick = 0; tick < maxTicks; ++tick) {
        if (!Frame().TimerActive()) {
            return true;
        }
        m_clock.Advance(static_cast<std::uint32_t>(Frame().TimerInterval()));
        Frame().OnTimerTick();
        if (each) {
            each();
        }
    }
    return !Frame().TimerActive();
}

QString ShellTest::PcPath(const std::string& name) const {
    return QString::fromStdString(Pc(name).string());
}

}  // namespace kemo::app::test
