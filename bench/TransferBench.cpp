// SPDX-License-Identifier: MIT
// Throughput of downloads and uploads through the link on the emulated recorder, real clock.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "link/DeviceLink.h"
#include "link/LinkFacade.h"
#include "platform/stack/DeviceRuntime.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "recorder/EmulatedRecorderInterface.h"

namespace {

namespace fs = std::filesystem;

int g_lastStatus = 0;

struct Workspace {
    fs::path root = fs::temp_directory_path() / ("kemo-bench-" + std::to_string(::getpid()));
    Workspace() {
        fs::create_directories(root / "recorder" / "C");
        fs::create_directories(root / "recorder" / "D");
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

kemo::recorder::RecorderConfig FastRecorder(const fs::path& dir,
                                            usb::BusSpeed speed = usb::BusSpeed::Unlimited) {
    kemo::recorder::RecorderConfig config;
    config.busSpeed = speed;
    config.root = dir;
    config.sdCardTotalBytes = 0xF0000000u;
    // Drain as fast as a full-speed bus could fill it, so the link's own pacing is measured.
    config.drainBytesPerMs = 1u << 20;
    return config;
}

void MakeFile(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(7);
    std::string block(1 << 16, '\0');
    for (std::size_t written = 0; written < size;) {
        for (char& c : block) {
            c = static_cast<char>(random());
        }
        const std::size_t n = std::min(block.size(), size - written);
        out.write(block.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

bool Download(const fs::path& pc, const std::string& device) {
    const kemo::LinkStatus begun = kemo::LinkBeginDownload(pc.string(), device);
    g_lastStatus = kemo::ToInt(begun);
    if (begun != kemo::LinkStatus::Running) {
        return false;
    }
    kemo::LinkStatus s = kemo::LinkStatus::Running;
    while (s == kemo::LinkStatus::Running) {
        std::uint32_t sent = 0;
        s = kemo::LinkContinueDownload(sent);
    }
    g_lastStatus = kemo::ToInt(s);
    // Staged transfers keep the channel; the next run may talk to another recorder.
    kemo::TheDeviceLink().channel().CloseChannel();
    return s == kemo::LinkStatus::Ok;
}

bool Upload(const std::string& device, const fs::path& pc) {
    const kemo::LinkStatus begun = kemo::LinkBeginUpload(pc.string(), device);
    g_lastStatus = kemo::ToInt(begun);
    if (begun != kemo::LinkStatus::Running) {
        return false;
    }
    kemo::LinkStatus s = kemo::LinkStatus::Running;
    while (s == kemo::LinkStatus::Running) {
        std::uint32_t received = 0;
        s = kemo::LinkContinueUpload(received);
    }
    g_lastStatus = kemo::ToInt(s);
    // Staged transfers keep the channel; the next run may talk to another recorder.
    kemo::TheDeviceLink().channel().CloseChannel();
    return s == kemo::LinkStatus::Ok;
}

// The bus the recorder hangs on: 0 unlimited, 1 full speed (12 Mbit/s), 2 high speed.
usb::BusSpeed SetBus(benchmark::State& state) {
    static const usb::BusSpeed speeds[] = {usb::BusSpeed::Unlimited, usb::BusSpeed::Full,
                                           usb::BusSpeed::High};
    const auto index = static_cast<std::size_t>(state.range(1));
    static const char* labels[] = {"unlimited bus", "full-speed bus", "high-speed bus"};
    state.SetLabel(labels[index]);
    return speeds[index];
}

void BM_Download(benchmark::State& state) {
    const usb::BusSpeed speed = SetBus(state);
    Workspace ws;
    kemo::recorder::AttachedRecorder recorder(FastRecorder(ws.root / "recorder", speed));
    const auto size = static_cast<std::size_t>(state.range(0));
    const fs::path pc = ws.root / "source.bin";
    MakeFile(pc, size);
    for (auto _ : state) {
        if (!Download(pc, "D:\\bench.bin")) {
            state.SkipWithError(
                ("download failed: status " + std::to_string(g_lastStatus)).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_Upload(benchmark::State& state) {
    const usb::BusSpeed speed = SetBus(state);
    Workspace ws;
    kemo::recorder::AttachedRecorder recorder(FastRecorder(ws.root / "recorder", speed));
    const auto size = static_cast<std::size_t>(state.range(0));
    MakeFile(ws.root / "recorder" / "D" / "bench.bin", size);
    for (auto _ : state) {
        if (!Upload("D:\\bench.bin", ws.root / "copy.bin")) {
            state.SkipWithError(("upload failed: status " + std::to_string(g_lastStatus)).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Peak resident memory while a 100 MB file comes up: the upload keeps one chunk, not the file.
void BM_UploadPeakMemory(benchmark::State& state) {
    Workspace ws;
    kemo::recorder::AttachedRecorder recorder(FastRecorder(ws.root / "recorder"));
    constexpr std::size_t kSize = 100u * 1000 * 1000;
    MakeFile(ws.root / "recorder" / "D" / "big.bin", kSize);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        if (!Upload("D:\\big.bin", ws.root / "big-copy.bin")) {
            state.SkipWithError(("upload failed: status " + std::to_string(g_lastStatus)).c_str());
            break;
        }
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    state.counters["peak_rss_MB"] = static_cast<double>(after.ru_maxrss) / 1024.0;
    state.counters["peak_rss_growth_MB"] =
        static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

}  // namespace

BENCHMARK(BM_Download)
    ->ArgsProduct({{1 << 20, 16 << 20}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Upload)
    ->ArgsProduct({{1 << 20, 16 << 20}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UploadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
