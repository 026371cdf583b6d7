// SPDX-License-Identifier: MIT
#pragma once

// What the shell tests share: temporary folders, a language file whose every text names its
// own section and key, a recorder of the message boxes shown, and a fixture that starts the
// whole application against an emulated recorder on a virtual clock and runs its scheduler
// tick by tick.

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/windows/MessageBox.h"
#include "platform/Clock.h"
#include "tests/app/common/TestSupport.h"

class QTreeView;

namespace kemo::recorder {
class AttachedRecorder;
struct FaultPlan;
}  // namespace kemo::recorder

namespace kemo::app {
class CMainFrame;
class CZLDApp;
}  // namespace kemo::app

namespace kemo::app::test {

namespace fs = std::filesystem;

// A SYSTEM folder beside the program (the test binary) while alive, as the installation
// medium puts it there.
class ScopedSystemFolder {
public:
    explicit ScopedSystemFolder(const std::string& name = "SYSTEM");
    ~ScopedSystemFolder();
    ScopedSystemFolder(const ScopedSystemFolder&) = delete;
    ScopedSystemFolder& operator=(const ScopedSystemFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Each test gets ROOT/wd (working directory with the named catalog as KEMO_def.txt),
// ROOT/recorder (C and D, quick timings) and ROOT/pc for PC files.
class ShellTest : public ::testing::Test {
public:
    ShellTest();
    ~ShellTest() override;

    // The recorder as the program's own --emulated one, or one this test owns (to arm faults
    // or pull its cable).
    enum class RecorderMode { Owned, Emulated };
    void Start(RecorderMode mode = RecorderMode::Owned);

    CZLDApp& App() const { return *m_app; }
    CMainFrame& Frame() const;
    recorder::FaultPlan& Faults() const;
    void PullCable() const;

    // Steps the scheduler as its timer would, one period of virtual time per tick, until the
    // timer stops; `each` runs after every tick. False when it did not stop within maxTicks.
    bool RunScheduler(const std::function<void()>& each = {}, int maxTicks = 20000);

    const std::vector<Box>& Boxes() const { return m_boxes.Shown(); }
    void ClearBoxes() { m_boxes.Clear(); }
    // The answers the next questions get, in order; after them, Yes.
    void AnswerBoxes(std::vector<BoxAnswer> answers) { m_answers = std::move(answers); }
    // Whether the scheduler's timer still ran while some box was up (it must not: no step
    // may run behind a message).
    bool TimerRanBehindABox() const { return m_timerRanBehindABox; }

    fs::path Root() const { return m_root.Path(); }
    fs::path AreaC() const { return m_root.Path() / "recorder" / "C"; }
    fs::path AreaD() const { return m_root.Path() / "recorder" / "D"; }
    fs::path Pc(const std::string& name) const { return m_root.Path() / "pc" / name; }
    // Lists ROOT/pc in the PC panes, as opening it there does.
    void ShowPcFolder();
    // The details views of the two file lists, where drags start and keys land.
    QTreeView* DeviceList() const;
    QTreeView* PcList() const;
    QString PcPath(const std::string& name) const;

private:
    TempFolder m_root;
    std::unique_ptr<ScopedWorkingDirectory> m_workingDirectory;
    BoxRecorder m_boxes;
    platform::ScopedVirtualClock m_clock;
    std::unique_ptr<recorder::AttachedRecorder> m_recorder;
    std::unique_ptr<CZLDApp> m_app;
    bool m_timerRanBehindABox = false;
    std::vector<BoxAnswer> m_answers;
};

}  // namespace kemo::app::test
