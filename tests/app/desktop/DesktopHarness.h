// SPDX-License-Identifier: MIT
#pragma once

// Starts the whole program in one of its languages, with the real language file, against an
// emulated recorder on a virtual clock, as a desktop user would meet it.

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <memory>

#include "app/startup/ZLDApp.h"
#include "platform/Clock.h"
#include "tests/app/common/TestSupport.h"

namespace kemo::app::test {

class DesktopTest : public ::testing::Test {
public:
    DesktopTest();
    ~DesktopTest() override;

    // Copies the language's file into the working directory and starts the program.
    void Start(int languageId) { Start(languageId, TestOptions()); }
    void Start(int languageId, const StartOptions& options);
    // Ends the program as a user does (its window closed) and starts it again.
    void Restart(int languageId);
    // A fresh CZLDApp in the same language and working directory, not started.
    std::unique_ptr<CZLDApp> MakeApp(int languageId) const;
    // No loading window, a marker of this test's own, the emulated recorder in ROOT/recorder.
    StartOptions TestOptions() const;

    // Steps the scheduler as its timer would, one period of virtual time per tick; false when
    // it did not stop within maxTicks.
    bool RunScheduler(int maxTicks = 20000);

    CZLDApp& App() const { return *m_app; }
    CMainFrame& Frame() const;
    fs::path Root() const { return m_root.Path(); }

private:
    TempFolder m_root;
    std::unique_ptr<ScopedWorkingDirectory> m_workingDirectory;
    BoxRecorder m_boxes;
    platform::ScopedVirtualClock m_clock;
    QString m_instanceName;
    std::unique_ptr<CZLDApp> m_app;
};

}  // namespace kemo::app::test
