// SPDX-License-Identifier: MIT
// Large folders, real clock: a click on a device folder of 500 entries against its listing
// request alone (and kemoctl ls of it), and a PC folder of 20,000 files opened in the tree
// against `ls -l` of it.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "Cases.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "devicepane/DeviceTreeView.h"
#include "link/DeviceLink.h"
#include "link/LinkFacade.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::bench {
namespace {

// Times two cases, a click on a full device folder and the opening of a large PC folder, each
// against a plain command for the same folder. Each case fills its workspace, times the command,
// starts the program and then repeats the action in rounds of its own inside a single benchmark
// iteration. The samples go into the file's shared Runs objects, which PrintFolderFigures reads
// after the benchmarks have run. A case that was not run leaves its Runs empty, and its figures
// are not printed.
constexpr int kClickEntries = 500;
// An odd number of rounds makes the median a measured value, here the fifth of nine.
constexpr int kClickRounds = 9;
constexpr int kPcEntries = 20'000;
constexpr int kPcRounds = 5;
// The rows a list shows at once in a window of ordinary size.
constexpr int kScreenful = 40;

// These outlive the cases because the closing figures need them. g_lsMs holds kemoctl's ls of the
// device folder, g_lsLongMs the system's ls -l of the PC folder.
Runs g_clickMs;
Runs g_listingMs;
Runs g_lsMs;
Runs g_pcShownMs;
Runs g_pcFirstScreenMs;
Runs g_lsLongMs;
Runs g_pcBytesPerEntry;

// Looks at direct children only and returns the first whose first column matches. A null parent
// gives null, so the caller can pass on an item that may be missing.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& label) {
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == label) {
            return parent->child(i);
        }
    }
    return nullptr;
}

// Runs a shell command `rounds` times; false when it failed.
bool TimeCommand(const std::string& command, int rounds, Runs& runs) {
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        // The time includes starting the shell and the command. A failure ends the rounds, but
        // samples already added stay in `runs`.
        if (std::system(command.c_str()) != 0) {
            return false;
        }
        runs.Add(MillisSince(start));
    }
    return true;
}

// Selecting a folder of 500 entries in the device tree until the list shows it, against the
// listing request alone and kemoctl ls of it run as a command.
void BM_FolderClick(benchmark::State& state) {
    using namespace kemo::app;
    // Declared before the program and so destroyed after it: the recorder's folder exists for as
    // long as the program uses it.
    Workspace ws(usb::BusSpeed::High);
    fs::create_directories(ws.Recorder() / "C" / "MANY");
    for (int i = 0; i < kClickEntries; ++i) {
        // The names run from REC1000.WAV to REC1499.WAV, all of one length.
        std::ofstream(ws.Recorder() / "C" / "MANY" / ("REC" + std::to_string(1000 + i) + ".WAV"))
            << "recording " << i;
    }
    // An empty folder to select between rounds, so that each round really moves the selection to
    // MANY.
    fs::create_directories(ws.Recorder() / "C" / "OTHER");
    // kemoctl first: while the program runs, the recorder is its own and kemoctl is refused.
    const std::string ls = std::string("'") + KEMO_KEMOCTL + "' --emulated '" +
                           ws.Recorder().string() + "' ls 'C:\\MANY' > /dev/null";
    if (!TimeCommand(ls, kClickRounds, g_lsMs)) {
        state.SkipWithError("kemoctl ls failed");
        return;
    }
    const auto program = StartProgram(ws.Recorder(), "KemoBenchClick");
    if (!program) {
        state.SkipWithError("the program did not start on the emulated recorder");
        return;
    }
    CDeviceTreeCtrl* tree = program->MainFrame()->DeviceTreeView()->Tree();
    QTreeWidgetItem* many = ChildNamed(tree->topLevelItem(0), QStringLiteral("MANY"));
    QTreeWidgetItem* other = ChildNamed(tree->topLevelItem(0), QStringLiteral("OTHER"));
    // Also catches a tree without a top item, for which both lookups return null.
    if (many == nullptr || other == nullptr) {
        state.SkipWithError("the tree does not show the folders");
        return;
    }
    for (auto _ : state) {
        for (int round = 0; round < kClickRounds; ++round) {
            // Selecting the current item again would signal no change, so each round first goes to
            // the other folder. The events that follow from it are handled before the clock
            // starts.
            tree->setCurrentItem(other);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const auto start = Clock::now();
            tree->setCurrentItem(many);
            // Work the click has queued is part of its time, so the pending events are processed
            // before the clock is read.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            g_clickMs.Add(MillisSince(start));
            // Checked after the sample is taken, so the check adds nothing to the time. It makes
            // sure the click led to the folder and not merely to a quick return.
            if (program->Document()->GetDevicePath() != QStringLiteral("C:\\MANY")) {
                state.SkipWithError("the click did not show the folder");
                return;
            }
        }
        for (int round = 0; round < kClickRounds; ++round) {
            // Allocated before the clock starts, so the sample holds the request alone.
            auto listing = std::make_unique<ListingBuffer>();
            std::uint32_t count = 0;
            // Every round starts from a closed channel, and closing it is not timed.
            TheDeviceLink().channel().CloseChannel();
            const auto start = Clock::now();
            const LinkStatus s = LinkReadListing("C:\\MANY", count, *listing);
            g_listingMs.Add(MillisSince(start));
            // More entries than were created are accepted, fewer are not.
            if (s != LinkStatus::Ok || count < kClickEntries) {
                state.SkipWithError("the listing failed");
                return;
            }
        }
        // The library wants seconds: a median of 25 ms is passed as 0.025. This one value stands
        // for all the rounds of the iteration.
        state.SetIterationTime(g_clickMs.Median() / 1000);
    }
    state.counters["click_ms"] = g_clickMs.Median();
    state.counters["listing_ms"] = g_listingMs.Median();
    // Shows what the window adds to the bare request: 30 ms against 20 ms gives 1.5.
    state.counters["click_per_listing"] = g_clickMs.Median() / g_listingMs.Median();
}

// Opening a PC folder of 20,000 recordings in the tree until the list shows all of them, sorted,
// against `ls -l` of it; the first screenful's time and the heap each entry takes.
void BM_PcFolder(benchmark::State& state) {
    using namespace kemo::app;
    Workspace ws(usb::BusSpeed::High);
    const fs::path big = ws.Pc() / "RECORDINGS";
    const fs::path small = ws.Pc() / "FEW";
    fs::create_directories(big);
    fs::create_directories(small);
    // A folder with a single file brings the list back to a short state between rounds, so that
    // the row count can show when the large folder has arrived.
    std::ofstream(small / "notes.txt") << "notes\n";
    for (int i = 0; i < kPcEntries; ++i) {
        char name[32];
        // 7919 shares no factor with 20,000, so each number from 0 to 19,999 comes up exactly
        // once, but out of order: 0, 7919, 15838, 3757. The list therefore has to sort them. The
        // largest product, 158,372,081, fits an int.
        std::snprintf(name, sizeof name, "VOICE%05d.WAV", (i * 7919) % kPcEntries);
        // Sizes run from 0 to 96 bytes, so the files differ in length yet are quick to create.
        std::ofstream(big / name) << std::string(static_cast<std::size_t>(i % 97), 'v');
    }
    // The quotes keep a path with blanks in one piece for the shell.
    const std::string ls = "ls -l '" + big.string() + "' > /dev/null";
    if (!TimeCommand(ls, kPcRounds, g_lsLongMs)) {
        state.SkipWithError("ls -l failed");
        return;
    }
    const auto program = StartProgram(ws.Recorder(), "KemoBenchPc");
    if (!program) {
        state.SkipWithError("the program did not start on the emulated recorder");
        return;
    }
    CMainFrame& frame = *program->MainFrame();
    CPcListView& list = *frame.PcListView();
    // Fetched once, so all rounds watch the row count of the same model object.
    const QAbstractItemModel& rows = *list.DetailsView()->model();
    const QString bigFolder = QString::fromStdString(big.string());
    const QString smallFolder = QString::fromStdString(small.string());
    for (auto _ : state) {
        for (int round = 0; round < kPcRounds; ++round) {
            frame.PcTreeView()->ShowFolder(smallFolder);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Taken with the small folder on show, so the difference covers only what the large
            // one adds.
            const std::uint64_t heapBefore = HeapBytesInUse();
            const auto start = Clock::now();
            // Minus one means that the first screenful has not been seen yet.
            double firstScreen = -1;
            frame.PcTreeView()->ShowFolder(bigFolder);
            for (;;) {
                // The count is looked at before any events run, so rows that ShowFolder adds
                // directly are seen at once. Rows that arrive in batches are noticed after the
                // pass that brought them, so the time is exact to one pass.
                if (firstScreen < 0 && rows.rowCount() >= kScreenful) {
                    firstScreen = MillisSince(start);
                }
                // Only the exact count ends the wait. As 40 is below 20,000, the first screenful
                // has been timed by then.
                if (rows.rowCount() == kPcEntries) {
                    break;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
            // One more pass lets work queued by the last rows finish within the measured time.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            g_pcShownMs.Add(MillisSince(start));
            g_pcFirstScreenMs.Add(firstScreen);
            // A growth of 8,000,000 bytes, for example, comes to 400 an entry.
            g_pcBytesPerEntry.Add(static_cast<double>(HeapBytesInUse() - heapBefore) / kPcEntries);
            if (list.ShownNames().front() != QStringLiteral("VOICE00000.WAV")) {
                state.SkipWithError("the list is not sorted by name");
                return;
            }
        }
        state.SetIterationTime(g_pcShownMs.Median() / 1000);
    }
    state.counters["shown_ms"] = g_pcShownMs.Median();
    state.counters["ls_l_ms"] = g_lsLongMs.Median();
    state.counters["first_screen_ms"] = g_pcFirstScreenMs.Median();
}

}  // namespace

void RegisterFolderCases() {
    // One iteration is fixed because the case repeats its action itself; more iterations would add
    // further rounds to the same Runs. Manual time makes the library report the median passed to
    // SetIterationTime instead of the whole body, setup of the rounds included.
    benchmark::RegisterBenchmark("window/high/click-500-entry-folder", BM_FolderClick)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("window/pc-folder-20000-files", BM_PcFolder)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void PrintFolderFigures() {
    // Both sides of the comparison are needed, as the ratio divides one by the other. A case that
    // failed before its listing rounds prints nothing here.
    if (!g_clickMs.Empty() && !g_listingMs.Empty()) {
        std::printf(
            "\nA click on a device folder of %d entries (high speed, medians of %d, spread %.0f "
            "%%): %.1f ms; its listing request alone: %.1f ms (x%.2f); kemoctl ls of it: %.1f "
            "ms\n",
            kClickEntries, kClickRounds, 100 * g_clickMs.Spread(), g_clickMs.Median(),
            g_listingMs.Median(), g_clickMs.Median() / g_listingMs.Median(), g_lsMs.Median());
    }
    // The command's samples exist even when the program did not start, so the shown times are
    // checked too. Times of 200 ms and 100 ms print as x2.00, and a spread of 0.3 prints as 30 %.
    if (!g_pcShownMs.Empty() && !g_lsLongMs.Empty()) {
        std::printf(
            "A PC folder of %d files (medians of %d, spread %.0f %%): shown whole in %.1f ms, "
            "its first %d rows in %.1f ms; ls -l of it: %.1f ms (x%.2f); %.0f bytes of heap an "
            "entry\n",
            kPcEntries, kPcRounds, 100 * g_pcShownMs.Spread(), g_pcShownMs.Median(), kScreenful,
            g_pcFirstScreenMs.Median(), g_lsLongMs.Median(),
            g_pcShownMs.Median() / g_lsLongMs.Median(), g_pcBytesPerEntry.Median());
    }
}

}  // namespace kemo::bench
