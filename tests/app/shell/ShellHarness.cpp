// SPDX-License-Identifier: MIT
#include "ShellHarness.h"

#include <unistd.h>

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/paths/PathHelpers.h"
#include "app/startup/ZLDApp.h"
#include "devicepane/DeviceListView.h"
#include "link/LinkFacade.h"
#include "pcpane/PcListView.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::app::test {

// The folder starts empty even when an earlier run died before its destructor could delete it. A
// failure to clear or create it throws here, so no test goes on with leftover files.
ScopedSystemFolder::ScopedSystemFolder(const std::string& name)
    : m_path(fs::path(ProgramFolder().toStdString()) / name) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

ScopedSystemFolder::~ScopedSystemFolder() {
    // The overload with an error code keeps a failed deletion from throwing out of a destructor,
    // which would end the whole test process.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

namespace {

// The process id separates test programs running side by side, the counter the starts within one:
// the second call in process 4321 gives KemoShellTest-4321-2.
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
    // A full-speed port: one chunk outlasts a transfer tick's slice, so the tests see the
    // transfers step by step.
    WriteBytes(Root() / "recorder" / "recorder.ini",
               "[Timing]\nPendingBusyMs=30\nReceiveBufferBytes=1048576\nDrainBytesPerMs=1048576\n"
               "[Bus]\nSpeed=full\n");
    m_workingDirectory = std::make_unique<ScopedWorkingDirectory>(Root() / "wd");
    m_boxes.SetObserver([this] {
        // A box may come up before Start has made the application or while it has no main frame
        // yet, so both are checked before the timer is asked.
        if (m_app && m_app->MainFrame() != nullptr && Frame().TimerActive()) {
            m_timerRanBehindABox = true;
        }
        // A box with only an OK button uses up no answer, so AnswerBoxes lists replies to
        // questions alone.
        if (m_boxes.Shown().back().buttons == BoxButtons::Ok) {
            return;
        }
        // With the single answer No queued, the first question gets No and the second Yes.
        m_boxes.SetAnswer(m_answers.empty() ? BoxAnswer::Yes : m_answers.front());
        if (!m_answers.empty()) {
            m_answers.erase(m_answers.begin());
        }
    });
}

ShellTest::~ShellTest() {
    // The application goes before the recorder it talks to, and both must be gone before the
    // handshake below.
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
        // The recorder is attached before InitInstance, which looks for it. Its settings are read
        // only now, so a test may rewrite recorder.ini before calling Start.
        m_recorder = std::make_unique<recorder::AttachedRecorder>(
            recorder::LoadRecorderConfig(Root() / "recorder", 1252));
    }
    // A failed ASSERT returns from Start only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(m_app->InitInstance(options));
    ASSERT_EQ(Frame().m_bConnected, 1) << "the recorder answers at start-up";
    ASSERT_TRUE(Boxes().empty()) << "start-up shows no message";
}

CMainFrame& ShellTest::Frame() const {
    return *m_app->MainFrame();
}

// Needs a Start in Owned mode; in Emulated mode m_recorder stays null.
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
        // The interval is read anew each round, as a tick may change it, and time moves first so
        // that the tick finds its period elapsed.
        m_clock.Advance(static_cast<std::uint32_t>(Frame().TimerInterval()));
        Frame().OnTimerTick();
        if (each) {
            each();
        }
    }
    // Catches a timer that stopped in the very last tick allowed, which the check at the top of
    // the loop no longer sees.
    return !Frame().TimerActive();
}

QString ShellTest::PcPath(const std::string& name) const {
    return QString::fromStdString(Pc(name).string());
}

void ShellTest::ShowPcFolder() {
    App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
}

QTreeView* ShellTest::DeviceList() const {
    return Frame().DeviceListView()->DetailsView();
}

QTreeView* ShellTest::PcList() const {
    return Frame().PcListView()->DetailsView();
}

}  // namespace kemo::app::test
