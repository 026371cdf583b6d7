// SPDX-License-Identifier: MIT
// Transfers on the emulated recorder, real clock: for 1, 20 and 100 MB in both directions on a
// full-speed and a high-speed port, the link alone (the staged transfer driven back to back)
// and the window (offscreen, the toolbar command through the scheduler). Each case reports its
// throughput, the link's share of the bus limit, the window's share of the link, CPU seconds
// per MB and the peak resident memory; a table of all of them closes the run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/MessageBox.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "link/DeviceLink.h"
#include "link/LinkFacade.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"
#include "platform/usb/BusSpeed.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMB = 1'000'000;

enum class Direction { Download, Upload };
enum class Path { Link, Window };

struct Figures {
    double mbPerSecond = 0;
    double busBusyShare = 0;  // of the elapsed time, the share the bus spent on the transfers
    double cpuSecondsPerMB = 0;
    double peakRssMB = 0;
};

using CaseKey = std::tuple<usb::BusSpeed, Direction, std::uint64_t>;
std::map<CaseKey, Figures> g_link;
std::map<CaseKey, Figures> g_window;
std::vector<CaseKey> g_order;
double g_clickMs = 0;
double g_lsMs = 0;
double g_listingMs = 0;

const char* SpeedName(usb::BusSpeed speed) {
    return speed == usb::BusSpeed::Full ? "full" : "high";
}

// A fresh recorder folder on a port of the given speed, and a PC folder beside it.
struct Workspace {
    fs::path root;
    explicit Workspace(usb::BusSpeed speed) {
        static int counter = 0;
        root = fs::temp_directory_path() /
               ("kemo-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(Recorder() / "C");
        fs::create_directories(Recorder() / "D");
        fs::create_directories(Pc());
        std::ofstream(Recorder() / "recorder.ini")
            << "[Storage]\nSystemTotalBytes=4000000000\nSdCardTotalBytes=4000000000\n"
            << "[Bus]\nSpeed=" << SpeedName(speed) << "\n";
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path Recorder() const { return root / "recorder"; }
    fs::path Pc() const { return root / "pc"; }
};

void MakeFile(const fs::path& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(7);
    std::string block(1 << 16, '\0');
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
    return fs::file_size(path, ec) == size && !ec;
}

// A line of /proc/self/status in MB ("VmRSS:", "VmHWM:").
double StatusMB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(field.size())) / 1024.0;
        }
    }
    return 0;
}

// The kernel's high-water mark of resident memory starts again from what is resident now.
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times one transfer; `run` returns whether it succeeded.
template <typename Run>
bool Measure(benchmark::State& state, std::uint64_t size, Figures& figures, Run run) {
    ResetPeakMemory();
    const double residentBefore = StatusMB("VmRSS:");
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    state.SetIterationTime(seconds);
    if (!ok) {
        return false;
    }
    const double mb = static_cast<double>(size) / static_cast<double>(kMB);
    figures.mbPerSecond = mb / seconds;
    figures.cpuSecondsPerMB = cpu / mb;
    // What the transfer held beyond what the process had before it.
    figures.peakRssMB = std::max(0.0, StatusMB("VmHWM:") - residentBefore);
    state.counters["MB_per_s"] = figures.mbPerSecond;
    state.counters["cpu_s_per_MB"] = figures.cpuSecondsPerMB;
    state.counters["peak_growth_MB"] = figures.peakRssMB;
    return true;
}

// ---- the link alone ----------------------------------------------------------------------------

bool LinkDownload(const fs::path& pc, const std::string& device) {
    if (kemo::LinkBeginDownload(pc.string(), device) != kemo::LinkStatus::Running) {
        return false;
    }
    kemo::LinkStatus s = kemo::LinkStatus::Running;
    while (s == kemo::LinkStatus::Running) {
        std::uint32_t sent = 0;
        s = kemo::LinkContinueDownload(sent);
    }
    return s == kemo::LinkStatus::Ok;
}

bool LinkUpload(const std::string& device, const fs::path& pc) {
    if (kemo::LinkBeginUpload(pc.string(), device) != kemo::LinkStatus::Running) {
        return false;
    }
    kemo::LinkStatus s = kemo::LinkStatus::Running;
    while (s == kemo::LinkStatus::Running) {
        std::uint32_t received = 0;
        s = kemo::LinkContinueUpload(received);
    }
    return s == kemo::LinkStatus::Ok;
}

void BM_Link(benchmark::State& state, usb::BusSpeed speed, Direction direction,
             std::uint64_t size) {
    Workspace ws(speed);
    const bool download = direction == Direction::Download;
    const fs::path pcFile = ws.Pc() / "file.bin";
    MakeFile(download ? pcFile : ws.Recorder() / "C" / "file.bin", size);
    kemo::recorder::AttachedRecorder recorder(
        kemo::recorder::LoadRecorderConfig(ws.Recorder(), 1252));
    Figures figures;
    for (auto _ : state) {
        const std::uint64_t busyBefore = recorder.BusBusyMicros();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = Measure(state, size, figures, [&] {
            return download ? LinkDownload(pcFile, "C:\\copy.bin")
                            : LinkUpload("C:\\file.bin", ws.Pc() / "copy.bin");
        });
        const double elapsedMicros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        figures.busBusyShare =
            static_cast<double>(recorder.BusBusyMicros() - busyBefore) / elapsedMicros;
        state.counters["bus_busy"] = figures.busBusyShare;
        const fs::path copy = download ? ws.Recorder() / "C" / "copy.bin" : ws.Pc() / "copy.bin";
        if (!ok || !SameSize(copy, size)) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    // Staged transfers keep the channel; the next case talks to another recorder.
    kemo::TheDeviceLink().channel().CloseChannel();
    const double limit = static_cast<double>(usb::BulkLimitBytesPerSecond(speed)) / kMB;
    state.counters["bus_ratio"] = figures.mbPerSecond / limit;
    g_link[{speed, direction, size}] = figures;
}

// ---- a click on a large device folder -----------------------------------------------------------

constexpr int kClickEntries = 500;
constexpr int kClickRounds = 9;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& label) {
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == label) {
            return parent->child(i);
        }
    }
    return nullptr;
}

// Selecting a folder of 500 entries in the device tree until the list shows it, against
// kemoctl ls of it run as a command, and against the listing request alone.
void BM_FolderClick(benchmark::State& state) {
    using namespace kemo::app;
    Workspace ws(usb::BusSpeed::High);
    fs::create_directories(ws.Recorder() / "C" / "MANY");
    for (int i = 0; i < kClickEntries; ++i) {
        std::ofstream(ws.Recorder() / "C" / "MANY" / ("REC" + std::to_string(1000 + i) + ".WAV"))
            << "recording " << i;
    }
    fs::create_directories(ws.Recorder() / "C" / "OTHER");
    // kemoctl first: while the program runs, the recorder is its own and kemoctl is refused.
    std::vector<double> commands;
    const std::string ls = std::string("'") + KEMO_KEMOCTL + "' --emulated '" +
                           ws.Recorder().string() + "' ls 'C:\\MANY' > /dev/null";
    for (int round = 0; round < kClickRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(ls.c_str()) != 0) {
            state.SkipWithError("kemoctl ls failed");
            return;
        }
        commands.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    CZLDApp app(1033);
    StartOptions options;
    options.emulatedRecorder = ws.Recorder();
    options.showLoadingWindow = false;
    options.instanceName = QStringLiteral("KemoBenchClick-%1").arg(::getpid());
    if (!app.InitInstance(options)) {
        state.SkipWithError("the program did not start on the emulated recorder");
        return;
    }
    CMainFrame& frame = *app.MainFrame();
    CDeviceTreeCtrl* tree = frame.DeviceTreeView()->Tree();
    QTreeWidgetItem* many = ChildNamed(tree->topLevelItem(0), QStringLiteral("MANY"));
    QTreeWidgetItem* other = ChildNamed(tree->topLevelItem(0), QStringLiteral("OTHER"));
    if (many == nullptr || other == nullptr) {
        state.SkipWithError("the tree does not show the folders");
        return;
    }
    std::vector<double> clicks;
    std::vector<double> listings;
    for (auto _ : state) {
        for (int round = 0; round < kClickRounds; ++round) {
            tree->setCurrentItem(other);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const auto start = std::chrono::steady_clock::now();
            tree->setCurrentItem(many);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            clicks.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (app.Document()->GetDevicePath() != QStringLiteral("C:\\MANY")) {
                state.SkipWithError("the click did not show the folder");
                return;
            }
        }
        for (int round = 0; round < kClickRounds; ++round) {
            auto listing = std::make_unique<kemo::ListingBuffer>();
            std::uint32_t count = 0;
            kemo::TheDeviceLink().channel().CloseChannel();
            const auto start = std::chrono::steady_clock::now();
            const kemo::LinkStatus s = kemo::LinkReadListing("C:\\MANY", count, *listing);
            listings.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (s != kemo::LinkStatus::Ok || count < kClickEntries) {
                state.SkipWithError("the listing failed");
                return;
            }
        }
        state.SetIterationTime(Median(clicks) / 1000);
    }
    g_clickMs = Median(clicks);
    g_lsMs = Median(commands);
    g_listingMs = Median(listings);
    state.counters["click_ms"] = g_clickMs;
    state.counters["kemoctl_ls_ms"] = g_lsMs;
    state.counters["listing_ms"] = g_listingMs;
    state.counters["click_per_ls"] = g_clickMs / g_lsMs;
}

// ---- the window --------------------------------------------------------------------------------

constexpr std::uint64_t kWarmUpBytes = 64 * 1024;

// Runs the program's event loop until the scheduler has finished.
void RunUntilIdle(kemo::app::CMainFrame& frame) {
    while (frame.TimerActive() || frame.m_bIdle == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void BM_Window(benchmark::State& state, usb::BusSpeed speed, Direction direction,
               std::uint64_t size) {
    using namespace kemo::app;
    Workspace ws(speed);
    const bool download = direction == Direction::Download;
    MakeFile(download ? ws.Pc() / "file.bin" : ws.Recorder() / "C" / "file.bin", size);
    MakeFile(download ? ws.Pc() / "warm-up.bin" : ws.Recorder() / "C" / "warm-up.bin",
             kWarmUpBytes);
    // The PC folder the program shows holds something, as a user's does: its types are known
    // before the batch, not looked up for the first time at its end.
    std::ofstream(ws.Pc() / "notes.txt") << "notes\n";

    static int instance = 0;
    CZLDApp app(1033);
    StartOptions options;
    options.emulatedRecorder = ws.Recorder();
    options.showLoadingWindow = false;
    options.instanceName = QStringLiteral("KemoBench-%1-%2").arg(::getpid()).arg(++instance);
    if (!app.InitInstance(options) || app.MainFrame()->m_bConnected != 1) {
        state.SkipWithError("the program did not start on the emulated recorder");
        return;
    }
    CMainFrame& frame = *app.MainFrame();
    const QString pcFolder = QString::fromStdString(ws.Pc().string());
    // The user has opened the PC folder in the tree, as before any transfer.
    frame.PcTreeView()->ShowFolder(pcFolder);
    if (QDir::cleanPath(app.Document()->GetPcPath()) != QDir::cleanPath(pcFolder)) {
        state.SkipWithError("the PC tree does not show the folder");
        return;
    }
    frame.ListDeviceFolder(QStringLiteral("C:\\"));
    frame.DeviceListView()->ShowDeviceEntries();

    // As the toolbar gives the command, with the list of the side the file is on.
    const auto transfer = [&](const QString& name) {
        if (download) {
            frame.PcListView()->SelectByName(name);
            frame.Router().SetActivePane(frame.PcListView());
            frame.Router().Execute(kemo::app::cmd::kFileDownload);
        } else {
            frame.DeviceListView()->SelectByName(name);
            frame.Router().SetActivePane(frame.DeviceListView());
            frame.Router().Execute(kemo::app::cmd::kFileUpload);
        }
        RunUntilIdle(frame);
    };
    // A first small transfer, not measured: the figures are those of a program that has shown
    // its progress window before, not of its first seconds (fonts, styles, pictures loaded).
    transfer(QStringLiteral("warm-up.bin"));
    // Both lists read again, so that nothing stays selected.
    app.Document()->ReadPcFolder(pcFolder);
    frame.ListDeviceFolder(QStringLiteral("C:\\"));
    frame.DeviceListView()->ShowDeviceEntries();

    Figures figures;
    for (auto _ : state) {
        const bool ok = Measure(state, size, figures, [&] {
            transfer(QStringLiteral("file.bin"));
            return true;
        });
        const fs::path copy = download ? ws.Recorder() / "C" / "file.bin" : ws.Pc() / "file.bin";
        if (!ok || !SameSize(copy, size)) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    const auto link = g_link.find({speed, direction, size});
    if (link != g_link.end() && link->second.mbPerSecond > 0) {
        state.counters["link_ratio"] = figures.mbPerSecond / link->second.mbPerSecond;
    }
    g_window[{speed, direction, size}] = figures;
}

void RegisterCases() {
    benchmark::RegisterBenchmark("window/high/click-500-entry-folder", BM_FolderClick)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const usb::BusSpeed speed : {usb::BusSpeed::Full, usb::BusSpeed::High}) {
        for (const std::uint64_t mb : {1, 20, 100}) {
            for (const Direction direction : {Direction::Download, Direction::Upload}) {
                const std::string name =
                    std::string(SpeedName(speed)) + "/" +
                    (direction == Direction::Download ? "download" : "upload") + "/" +
                    std::to_string(mb) + "MB";
                g_order.emplace_back(speed, direction, mb * kMB);
                for (const Path path : {Path::Link, Path::Window}) {
                    const std::string full = (path == Path::Link ? "link/" : "window/") + name;
                    auto* bench = path == Path::Link
                                      ? benchmark::RegisterBenchmark(full.c_str(), BM_Link, speed,
                                                                     direction, mb * kMB)
                                      : benchmark::RegisterBenchmark(full.c_str(), BM_Window, speed,
                                                                     direction, mb * kMB);
                    bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
}

// The most the port allows the link's own exchanges, each transfer costing at least one
// (micro)frame: a download chunk of 32 KB takes two status blocks and eight slices of 4096
// bytes, an upload chunk of 16 KB four blocks (two status blocks, the request and its
// acknowledgement) and four slices.
double PortBestMBPerSecond(usb::BusSpeed speed, Direction direction) {
    const bool download = direction == Direction::Download;
    const double chunkBytes = download ? 32768 : 16384;
    const double micros =
        static_cast<double>((download ? 2 : 4) * usb::BulkTransferMicros(speed, 64) +
                            (download ? 8 : 4) * usb::BulkTransferMicros(speed, 4096));
    return chunkBytes / micros * 1e6 / kMB;
}

// The figures of the run as the table README shows.
void PrintTable() {
    std::printf(
        "\n| bus | direction | size | link MB/s | link / bus limit | link / port's best | bus busy "
        "| window MB/s | window / link | CPU s per MB (link, window) "
        "| peak memory growth MB (link, window) |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const CaseKey& key : g_order) {
        const auto& [speed, direction, size] = key;
        const auto link = g_link.find(key);
        const auto window = g_window.find(key);
        if (link == g_link.end() || window == g_window.end()) {
            continue;
        }
        const Figures& l = link->second;
        const Figures& w = window->second;
        const double limit = static_cast<double>(usb::BulkLimitBytesPerSecond(speed)) / kMB;
        const double best = PortBestMBPerSecond(speed, direction);
        std::printf(
            "| %s | %s | %llu MB | %.2f | %.0f %% | %.0f %% | %.0f %% | %.2f | %.0f %% | %.3f, "
            "%.3f "
            "| %.1f, %.1f |\n",
            SpeedName(speed), direction == Direction::Download ? "download" : "upload",
            static_cast<unsigned long long>(size / kMB), l.mbPerSecond, 100 * l.mbPerSecond / limit,
            100 * l.mbPerSecond / best, 100 * l.busBusyShare, w.mbPerSecond,
            100 * w.mbPerSecond / l.mbPerSecond, l.cpuSecondsPerMB, w.cpuSecondsPerMB, l.peakRssMB,
            w.peakRssMB);
    }
    if (g_lsMs > 0) {
        std::printf(
            "\nA click on a device folder of %d entries (high speed, medians of %d): %.1f ms; "
            "kemoctl ls of it: %.1f ms (x%.2f); its listing request alone: %.1f ms\n",
            kClickEntries, kClickRounds, g_clickMs, g_lsMs, g_clickMs / g_lsMs, g_listingMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The figures are the emulated recorder's; nothing reaches the desktop or the user's home.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const fs::path home =
        fs::temp_directory_path() / ("kemo-bench-home-" + std::to_string(::getpid()));
    fs::create_directories(home);
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    QApplication qt(argc, argv);
    // No user to answer: a box (an overwrite question, say) is answered yes.
    kemo::app::SetMessageBoxHook(
        [](const QString&, const QString&, kemo::app::BoxIcon, kemo::app::BoxButtons buttons) {
            return buttons == kemo::app::BoxButtons::YesNo ? kemo::app::BoxAnswer::Yes
                                                           : kemo::app::BoxAnswer::Ok;
        });
    benchmark::Initialize(&argc, argv);
    RegisterCases();
    benchmark::RunSpecifiedBenchmarks();
    PrintTable();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
