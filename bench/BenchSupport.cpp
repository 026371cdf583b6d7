// SPDX-License-Identifier: MIT
#include "BenchSupport.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <fstream>
#include <random>

#include "app/frame/MainFrame.h"
#include "app/startup/ZLDApp.h"

namespace kemo::bench {

// Sets up what a benchmark case runs on and measures what it costs. A Workspace makes a temporary
// recorder and PC folder, with the port speed written into recorder.ini, and StartProgram then
// opens the program on that recorder. The workspace has to outlive the program, because its
// destructor deletes the folders. Memory and load come from /proc and the allocator, CPU time from
// getrusage, and Runs condenses repeated figures into a median and a spread.
const char* SpeedName(usb::BusSpeed speed) {
    return speed == usb::BusSpeed::Full ? "full" : "high";
}

Workspace::Workspace(usb::BusSpeed speed) {
    // The process id keeps benchmarks running side by side apart, and the counter keeps apart the
    // workspaces of one process.
    static int counter = 0;
    m_root = fs::temp_directory_path() /
             ("kemo-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(Recorder() / "C");
    fs::create_directories(Recorder() / "D");
    fs::create_directories(Pc());
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // program can read it.
    std::ofstream(Recorder() / "recorder.ini")
        << "[Storage]\nSystemTotalBytes=4000000000\nSdCardTotalBytes=4000000000\n"
        << "[Bus]\nSpeed=" << SpeedName(speed) << "\n";
}

Workspace::~Workspace() {
    // With an error code remove_all reports a failure instead of throwing it out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void MakeFile(const fs::path& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    // The fixed seed gives the same bytes for the same size in every run.
    std::mt19937 random(7);
    std::string block(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 16)), '\0');
    // The block is refilled before each write, so the file does not repeat every 65,536 bytes. A
    // size of 100,000 is written as 65,536 and then 34,464 bytes; size 0 leaves an empty file.
    for (std::uint64_t written = 0; written < size;) {
        for (char& c : block) {
            c = static_cast<char>(random());
        }
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - written));
        out.write(block.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

bool SameSize(const fs::path& path, std::uint64_t size) {
    std::error_code ec;
    // On failure file_size returns the largest value, so ec is checked as well; a missing file
    // counts as a mismatch.
    return fs::file_size(path, ec) == size && !ec;
}

double StatusMB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            // `field` has to include the colon, since stod skips blanks but throws on other text.
            // The kernel's kB are 1024 bytes: "VmRSS: 20480 kB" gives 20, in units of 1,048,576
            // bytes rather than kMB. A field that is not found gives 0.
            return std::stod(line.substr(field.size())) / 1024.0;
        }
    }
    return 0;
}

void ResetPeakMemory() {
    // Writing 5 to clear_refs resets the peak that VmHWM reports.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double CpuSeconds() {
    rusage usage{};
    // RUSAGE_SELF covers all threads of this process but not the commands it starts.
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::uint64_t HeapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped outside the arenas and counted in hblkhd, so uordblks alone would
    // miss them.
    return info.uordblks + info.hblkhd;
}

std::string LoadAverages() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    double five = 0;
    double fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
    return text;
}

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Runs::Median() const {
    if (m_values.empty()) {
        return 0;
    }
    // Sorts a copy, so the runs keep their order. Values 5, 9, 6 give 6; values 4, 6 give 5.
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t mid = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

double Runs::Spread() const {
    const double median = Median();
    // A zero median would divide by zero. Runs of 90, 100 and 120 give (120 - 90) / 100 = 0.3.
    if (m_values.empty() || median == 0) {
        return 0;
    }
    const auto [low, high] = std::minmax_element(m_values.begin(), m_values.end());
    return (*high - *low) / median;
}

std::unique_ptr<app::CZLDApp> StartProgram(const fs::path& recorder, const char* instance) {
    // Numbers each start, so that two programs started by one process get different instance
    // names.
    static int started = 0;
    auto program = std::make_unique<app::CZLDApp>(1033);
    app::StartOptions options;
    options.emulatedRecorder = recorder;
    options.showLoadingWindow = false;
    options.instanceName =
        QStringLiteral("%1-%2-%3").arg(QLatin1String(instance)).arg(::getpid()).arg(++started);
    // Starting is not enough: the frame must also report a connected recorder. The frame is asked
    // only after InitInstance has succeeded, and a failed program is destroyed on return.
    if (!program->InitInstance(options) || program->MainFrame()->m_bConnected != 1) {
        return nullptr;
    }
    return program;
}

void RunUntilIdle(app::CMainFrame& frame) {
    // processEvents returns at once when nothing is pending, so this loop polls without sleeping
    // and notices the end promptly, at the price of a busy core.
    while (frame.TimerActive() || frame.m_bIdle == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace kemo::bench
