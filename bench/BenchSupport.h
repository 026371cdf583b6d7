// SPDX-License-Identifier: MIT
#pragma once

// What every benchmark case uses: a fresh emulated recorder and PC folder, files of a given
// size, the process's memory and CPU time, figures of several runs, and the program started
// offscreen on a recorder.

#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb/BusSpeed.h"

namespace kemo::app {
class CMainFrame;
class CZLDApp;
}  // namespace kemo::app

namespace kemo::bench {

namespace fs = std::filesystem;

constexpr std::uint64_t kMB = 1'000'000;
// Every case runs this many times; the table gives the median and the spread.
constexpr int kRuns = 3;

const char* SpeedName(usb::BusSpeed speed);

// A fresh recorder folder on a port of the given speed, and a PC folder beside it.
class Workspace {
public:
    explicit Workspace(usb::BusSpeed speed);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    fs::path Recorder() const { return m_root / "recorder"; }
    fs::path Pc() const { return m_root / "pc"; }

private:
    fs::path m_root;
};

// A file of `size` bytes that do not repeat in short runs.
void MakeFile(const fs::path& path, std::uint64_t size);
bool SameSize(const fs::path& path, std::uint64_t size);

// Lines of /proc/self/status in MB ("VmRSS:", "VmHWM:").
double StatusMB(const std::string& field);
// The kernel's high-water mark of resident memory starts again from what is resident now.
void ResetPeakMemory();
double CpuSeconds();
// Bytes the heap holds for the program now.
std::uint64_t HeapBytesInUse();
// The load averages of the last 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string LoadAverages();

using Clock = std::chrono::steady_clock;
double MillisSince(Clock::time_point start);

// One figure over several runs.
class Runs {
public:
    void Add(double value) { m_values.push_back(value); }
    bool Empty() const { return m_values.empty(); }
    std::size_t Count() const { return m_values.size(); }
    double Median() const;
    // (largest - smallest) / median: how far apart the runs lie.
    double Spread() const;

private:
    std::vector<double> m_values;
};

// The program, offscreen, on the emulated recorder in `recorder`; null when it did not start.
std::unique_ptr<app::CZLDApp> StartProgram(const fs::path& recorder, const char* instance);
// Runs the program's event loop until the scheduler has finished.
void RunUntilIdle(app::CMainFrame& frame);

}  // namespace kemo::bench
