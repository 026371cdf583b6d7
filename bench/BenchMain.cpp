// SPDX-License-Identifier: MIT
// The benchmark: every case on the emulated recorder, on the real clock, each run several
// times; the tables of medians and spreads close the run, with the machine's load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "Cases.h"
#include "app/windows/MessageBox.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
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
    kemo::bench::RegisterFolderCases();
    kemo::bench::RegisterTransferCases();
    const std::string loadBefore = kemo::bench::LoadAverages();
    benchmark::RunSpecifiedBenchmarks();
    kemo::bench::PrintTransferTable();
    kemo::bench::PrintFolderFigures();
    std::printf("Load average (1, 5, 15 min) at the start: %s; at the end: %s; %ld cores\n",
                loadBefore.c_str(), kemo::bench::LoadAverages().c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
