// SPDX-License-Identifier: MIT
#include "DesktopHarness.h"

#include <unistd.h>

#include "app/frame/MainFrame.h"
#include "app/texts/TextCatalog.h"
#include "link/LinkFacade.h"

namespace kemo::app::test {

// The process id keeps parallel test processes apart and the counter the tests within one, as in
// "KemoDesktopTest-4711-2".
DesktopTest::DesktopTest() {
    static int counter = 0;
    m_instanceName = QStringLiteral("KemoDesktopTest-%1-%2").arg(::getpid()).arg(++counter);
    fs::create_directories(Root() / "wd");
    fs::create_directories(Root() / "recorder" / "C");
    WriteBytes(Root() / "recorder" / "recorder.ini", "[Timing]\nPendingBusyMs=30\n");
    m_workingDirectory = std::make_unique<ScopedWorkingDirectory>(Root() / "wd");
}

DesktopTest::~DesktopTest() {
    // Ends the program first, while the virtual clock, box recorder and working directory it runs
    // on still exist.
    m_app.reset();
    // The emulated recorder is gone: a one-shot request closes the channel for the next test.
    LinkHandshake();
}

StartOptions DesktopTest::TestOptions() const {
    StartOptions options;
    options.showLoadingWindow = false;
    options.instanceName = m_instanceName;
    options.emulatedRecorder = Root() / "recorder";
    return options;
}

std::unique_ptr<CZLDApp> DesktopTest::MakeApp(int languageId) const {
    const char* file = LanguageFileName(LanguageIndexForLanguageId(languageId));
    const fs::path target = Root() / "wd" / file;
    // An existing file is kept, so a restart reads the same one.
    if (!fs::exists(target)) {
        fs::copy_file(fs::path(KEMO_TEST_LANG_DIR) / file, target);
    }
    return std::make_unique<CZLDApp>(languageId);
}

void DesktopTest::Start(int languageId, const StartOptions& options) {
    m_app = MakeApp(languageId);
    ASSERT_TRUE(m_app->InitInstance(options)) << m_app->StartError().toStdString();
}

void DesktopTest::Restart(int languageId) {
    ASSERT_TRUE(Frame().close());
    // Start() builds the new program before its assignment would destroy the old one; without this
    // reset both would exist at once.
    m_app.reset();
    LinkHandshake();
    Start(languageId);
}

// The interval is read anew each tick, and time advances before the tick: three ticks at 30 ms
// make 90 ms. A timer stopped by the last allowed tick still counts as success.
bool DesktopTest::RunScheduler(int maxTicks) {
    for (int tick = 0; tick < maxTicks && Frame().TimerActive(); ++tick) {
        m_clock.Advance(static_cast<std::uint32_t>(Frame().TimerInterval()));
        Frame().OnTimerTick();
    }
    return !Frame().TimerActive();
}

CMainFrame& DesktopTest::Frame() const {
    return *m_app->MainFrame();
}

}  // namespace kemo::app::test
