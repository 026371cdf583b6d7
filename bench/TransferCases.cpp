// SPDX-License-Identifier: MIT
// Transfers on the emulated recorder, real clock: single files of 1, 20 and 100 MB and a batch
// of 200 recordings of 100 KB, both ways, on a full-speed and a high-speed port; the link alone
// (the staged transfer driven back to back, as kemoctl drives it) and the window (offscreen,
// the toolbar command through the scheduler, as a user starts it).
#include <benchmark/benchmark.h>

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "BenchSupport.h"
#include "Cases.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "devicepane/DeviceListView.h"
#include "link/DeviceLink.h"
#include "link/LinkFacade.h"
#include "link/WireFormat.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::bench {
namespace {

enum class Direction { Download, Upload };

struct Case {
    usb::BusSpeed speed;
    Direction direction;
    std::uint64_t fileSize;
    int files;

    std::uint64_t Bytes() const { return fileSize * static_cast<std::uint64_t>(files); }
    bool Download() const { return direction == Direction::Download; }
    auto Key() const { return std::make_tuple(speed, direction, fileSize, files); }
    bool operator<(const Case& other) const { return Key() < other.Key(); }

    std::string SizeText() const {
        return files == 1 ? std::to_string(fileSize / kMB) + " MB"
                          : std::to_string(files) + " x " + std::to_string(fileSize / 1000) + " KB";
    }
    std::string Name() const {
        std::string size = SizeText();
        size.erase(std::remove(size.begin(), size.end(), ' '), size.end());
        return std::string(SpeedName(speed)) + "/" + (Download() ? "download" : "upload") + "/" +
               size;
    }
    // The files' names, on both sides.
    std::string FileName(int i) const {
        if (files == 1) {
            return "file.bin";
        }
        char name[32];
        std::snprintf(name, sizeof name, "REC%04d.WAV", i + 1);
        return name;
    }
};

struct Figures {
    Runs mbPerSecond;
    Runs framesBusy;  // the share of (micro)frames that carried a transfer
    Runs cpuSecondsPerMB;
    Runs peakGrowthMB;
};

std::map<Case, Figures> g_link;
std::map<Case, Figures> g_window;
std::vector<Case> g_cases;

// Times one run; `run` returns whether it succeeded.
template <typename Run>
bool Measure(benchmark::State& state, const Case& c, const recorder::AttachedRecorder* attached,
             Figures& figures, Run run) {
    ResetPeakMemory();
    const double residentBefore = StatusMB("VmRSS:");
    const double cpuBefore = CpuSeconds();
    const std::uint64_t busyBefore = attached != nullptr ? attached->BusBusyMicros() : 0;
    const auto start = Clock::now();
    const bool ok = run();
    const double seconds = MillisSince(start) / 1000;
    state.SetIterationTime(seconds);
    if (!ok) {
        return false;
    }
    const double mb = static_cast<double>(c.Bytes()) / static_cast<double>(kMB);
    figures.mbPerSecond.Add(mb / seconds);
    figures.cpuSecondsPerMB.Add((CpuSeconds() - cpuBefore) / mb);
    // What the transfer held beyond what the process had before it.
    figures.peakGrowthMB.Add(std::max(0.0, StatusMB("VmHWM:") - residentBefore));
    if (attached != nullptr) {
        figures.framesBusy.Add(static_cast<double>(attached->BusBusyMicros() - busyBefore) /
                               (seconds * 1e6));
    }
    state.counters["MB_per_s"] = mb / seconds;
    return true;
}

bool CopiesArrived(const Case& c, const fs::path& folder) {
    for (int i = 0; i < c.files; ++i) {
        if (!SameSize(folder / c.FileName(i), c.fileSize)) {
            return false;
        }
    }
    return true;
}

// ---- the link alone ----------------------------------------------------------------------------

bool LinkDownload(const fs::path& pc, const std::string& device) {
    if (LinkBeginDownload(pc.string(), device) != LinkStatus::Running) {
        return false;
    }
    LinkStatus s = LinkStatus::Running;
    while (s == LinkStatus::Running) {
        std::uint32_t sent = 0;
        s = LinkContinueDownload(sent);
    }
    return s == LinkStatus::Ok;
}

bool LinkUpload(const std::string& device, const fs::path& pc) {
    if (LinkBeginUpload(pc.string(), device) != LinkStatus::Running) {
        return false;
    }
    LinkStatus s = LinkStatus::Running;
    while (s == LinkStatus::Running) {
        std::uint32_t received = 0;
        s = LinkContinueUpload(received);
    }
    return s == LinkStatus::Ok;
}

void BM_Link(benchmark::State& state, Case c) {
    Workspace ws(c.speed);
    const fs::path from = c.Download() ? ws.Pc() : ws.Recorder() / "C";
    const fs::path to = c.Download() ? ws.Recorder() / "C" / "copies" : ws.Pc() / "copies";
    fs::create_directories(to);
    for (int i = 0; i < c.files; ++i) {
        MakeFile(from / c.FileName(i), c.fileSize);
    }
    recorder::AttachedRecorder attached(recorder::LoadRecorderConfig(ws.Recorder(), 1252));
    Figures& figures = g_link[c];
    for (auto _ : state) {
        const bool ok = Measure(state, c, &attached, figures, [&] {
            for (int i = 0; i < c.files; ++i) {
                const std::string device =
                    "C:\\" + std::string(c.Download() ? "copies\\" : "") + c.FileName(i);
                if (c.Download() ? !LinkDownload(from / c.FileName(i), device)
                                 : !LinkUpload(device, to / c.FileName(i))) {
                    return false;
                }
            }
            return true;
        });
        if (!ok || !CopiesArrived(c, to)) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    // Staged transfers keep the channel; the next case talks to another recorder.
    TheDeviceLink().channel().CloseChannel();
}

// ---- the window --------------------------------------------------------------------------------

constexpr std::uint64_t kWarmUpBytes = 64 * 1024;

void BM_Window(benchmark::State& state, Case c) {
    using namespace kemo::app;
    Workspace ws(c.speed);
    const fs::path from = c.Download() ? ws.Pc() : ws.Recorder() / "C";
    for (int i = 0; i < c.files; ++i) {
        MakeFile(from / c.FileName(i), c.fileSize);
    }
    MakeFile(from / "warm-up.bin", kWarmUpBytes);
    // The PC folder the program shows holds something, as a user's does: its types are known
    // before the batch, not looked up for the first time at its end.
    std::ofstream(ws.Pc() / "notes.txt") << "notes\n";

    const auto program = StartProgram(ws.Recorder(), "KemoBench");
    if (!program) {
        state.SkipWithError("the program did not start on the emulated recorder");
        return;
    }
    CMainFrame& frame = *program->MainFrame();
    const QString pcFolder = QString::fromStdString(ws.Pc().string());
    // The user has opened the PC folder in the tree, as before any transfer.
    frame.PcTreeView()->ShowFolder(pcFolder);
    if (QDir::cleanPath(program->Document()->GetPcPath()) != QDir::cleanPath(pcFolder)) {
        state.SkipWithError("the PC tree does not show the folder");
        return;
    }
    const auto showBothSides = [&] {
        program->Document()->ReadPcFolder(pcFolder);
        frame.ListDeviceFolder(QStringLiteral("C:\\"));
        frame.DeviceListView()->ShowDeviceEntries();
    };
    showBothSides();
    // The user selects the files in the list of their side, then gives the toolbar's command.
    const auto select = [&](const std::vector<QString>& names) {
        for (const QString& name : names) {
            if (c.Download()) {
                frame.PcListView()->SelectByName(name);
            } else {
                frame.DeviceListView()->SelectByName(name);
            }
        }
    };
    const auto transfer = [&] {
        if (c.Download()) {
            frame.Router().SetActivePane(frame.PcListView());
            frame.Router().Execute(cmd::kFileDownload);
        } else {
            frame.Router().SetActivePane(frame.DeviceListView());
            frame.Router().Execute(cmd::kFileUpload);
        }
        RunUntilIdle(frame);
    };
    // A first small transfer, not measured: the figures are those of a program that has shown
    // its progress window before, not of its first seconds (fonts, styles, pictures loaded).
    select({QStringLiteral("warm-up.bin")});
    transfer();
    // Both lists read again, so that nothing stays selected.
    showBothSides();
    std::vector<QString> names;
    for (int i = 0; i < c.files; ++i) {
        names.push_back(QString::fromStdString(c.FileName(i)));
    }
    Figures& figures = g_window[c];
    for (auto _ : state) {
        select(names);
        const bool ok = Measure(state, c, nullptr, figures, [&] {
            transfer();
            return true;
        });
        if (!ok || !CopiesArrived(c, c.Download() ? ws.Recorder() / "C" : ws.Pc())) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
}

// The most the port allows the link's exchanges for one file, every transfer taking the whole
// (micro)frames its packets need: to begin, a status block, the request and its reply; a
// download then sends each chunk of 32 KB after two status blocks, in slices of 4096 bytes,
// and waits for the final reply; an upload asks for each chunk of 16 KB with two status blocks,
// its request and the acknowledgement, reads it in slices, and reads one status block more.
std::uint64_t PortBestMicros(const Case& c) {
    const auto transfer = [&](std::size_t n) { return usb::BulkTransferMicros(c.speed, n); };
    const auto sliced = [&](std::uint64_t n) {
        std::uint64_t micros = 0;
        for (; n > 4096; n -= 4096) {
            micros += transfer(4096);
        }
        return micros + transfer(static_cast<std::size_t>(n));
    };
    // The device path of the request is short enough for its first block.
    const std::uint64_t begin = 3 * transfer(64);
    std::uint64_t micros = begin;
    if (c.Download()) {
        const std::uint64_t chunk = 32768;
        for (std::uint64_t left = c.fileSize; left > 0;) {
            const std::uint64_t n = std::min(left, chunk);
            micros += 2 * transfer(64) + sliced(wire::RoundUp(n, 64));
            left -= n;
            if (left == 0 && wire::WordCount(n) % 16 == 0) {
                micros += transfer(64);  // the checksum travels in a block of its own
            }
        }
        micros += transfer(64);
    } else {
        const std::uint64_t chunk = 16384;
        const std::uint64_t words = 4 * wire::WordCount(c.fileSize);
        for (std::uint64_t left = words; left > 0;) {
            const std::uint64_t n = std::min(left, chunk);
            left -= n;
            micros += 4 * transfer(64) + sliced(wire::RoundUp(n + (left == 0 ? 4 : 0), 64));
        }
        micros += transfer(64);
    }
    return micros * static_cast<std::uint64_t>(c.files);
}

double PortBestMBPerSecond(const Case& c) {
    return static_cast<double>(c.Bytes()) / static_cast<double>(PortBestMicros(c));
}

std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", 100 * share);
    return text;
}

}  // namespace

void RegisterTransferCases() {
    constexpr std::uint64_t kRecording = 100'000;
    constexpr int kRecordings = 200;
    for (const usb::BusSpeed speed : {usb::BusSpeed::Full, usb::BusSpeed::High}) {
        // A 100 MB file at full speed takes two minutes a run and says nothing 20 MB do not.
        std::vector<std::pair<std::uint64_t, int>> sizes = {
            {1 * kMB, 1}, {20 * kMB, 1}, {kRecording, kRecordings}};
        if (speed == usb::BusSpeed::High) {
            sizes.insert(sizes.begin() + 2, {100 * kMB, 1});
        }
        for (const auto& [size, files] : sizes) {
            for (const Direction direction : {Direction::Download, Direction::Upload}) {
                const Case c{speed, direction, size, files};
                g_cases.push_back(c);
                benchmark::RegisterBenchmark(("link/" + c.Name()).c_str(), BM_Link, c)
                    ->Iterations(1)
                    ->Repetitions(kRuns)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("window/" + c.Name()).c_str(), BM_Window, c)
                    ->Iterations(1)
                    ->Repetitions(kRuns)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

void PrintTransferTable() {
    std::printf(
        "\n| bus | direction | files | link MB/s | spread | link / port's best | frames busy "
        "| window MB/s | spread | window / link | window / port's best "
        "| CPU s per MB (link, window) | peak memory growth MB (link, window) |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Case& c : g_cases) {
        const auto link = g_link.find(c);
        const auto window = g_window.find(c);
        if (link == g_link.end() || window == g_window.end() || link->second.mbPerSecond.Empty() ||
            window->second.mbPerSecond.Empty()) {
            continue;
        }
        const Figures& l = link->second;
        const Figures& w = window->second;
        const double best = PortBestMBPerSecond(c);
        std::printf(
            "| %s | %s | %s | %.2f | %s | %s | %s | %.2f | %s | %s | %s | %.3f, %.3f | %.1f, "
            "%.1f |\n",
            SpeedName(c.speed), c.Download() ? "download" : "upload", c.SizeText().c_str(),
            l.mbPerSecond.Median(), Percent(l.mbPerSecond.Spread()).c_str(),
            Percent(l.mbPerSecond.Median() / best).c_str(), Percent(l.framesBusy.Median()).c_str(),
            w.mbPerSecond.Median(), Percent(w.mbPerSecond.Spread()).c_str(),
            Percent(w.mbPerSecond.Median() / l.mbPerSecond.Median()).c_str(),
            Percent(w.mbPerSecond.Median() / best).c_str(), l.cpuSecondsPerMB.Median(),
            w.cpuSecondsPerMB.Median(), l.peakGrowthMB.Median(), w.peakGrowthMB.Median());
    }
}

}  // namespace kemo::bench
