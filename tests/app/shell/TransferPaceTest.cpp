// SPDX-License-Identifier: MIT
// How fast the window moves a file, on the virtual clock: as fast as the link over the bus,
// not one chunk a timer period, while the event loop still gets its turn.
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>

#include <algorithm>

#include "ShellHarness.h"
#include "app/frame/MainFrame.h"
#include "app/windows/TransferProgressDlg.h"
#include "platform/Clock.h"
#include "platform/usb/BusSpeed.h"

namespace kemo::app::test {
namespace {

constexpr std::uint32_t kDownloadChunk = 32768;

// The bus time of one download step: the two status blocks of its space wait and the chunk
// in eight slices of 4096 bytes.
std::uint64_t DownloadStepMicros(usb::BusSpeed speed) {
    return 2 * usb::BulkTransferMicros(speed, 64) + 8 * usb::BulkTransferMicros(speed, 4096);
}

struct PaceCase {
    const char* name;
    const char* bus;  // the recorder's [Bus] Speed
    usb::BusSpeed speed;
    std::uint32_t chunks;
};

void PrintTo(const PaceCase& row, std::ostream* out) {
    *out << row.name;
}

class TransferPaceTest : public ShellTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(TransferPaceTest, ADownloadOfNChunksTakesNStepTimesAndEveryTickReturnsSoon) {
    WriteBytes(Root() / "recorder" / "recorder.ini",
               std::string("[Timing]\nReceiveBufferBytes=1048576\nDrainBytesPerMs=1048576\n"
                           "[Bus]\nSpeed=") +
                   GetParam().bus + "\n");
    const std::string content = PatternBytes(GetParam().chunks * kDownloadChunk, 5);
    WriteBytes(Pc("big.bin"), content);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("big.bin"), QStringLiteral("D:\\big.bin"), content.size()));

    const std::uint64_t start = platform::MicroTime();
    Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
    ASSERT_TRUE(Frame().m_pProgressDlg);
    int ticks = 0;
    std::uint64_t longestTick = 0;
    std::uint64_t tickStart = platform::MicroTime();
    int readOutChanges = 0;
    int lastPerMille = 0;
    ASSERT_TRUE(RunScheduler([&] {
        const std::uint64_t now = platform::MicroTime();
        longestTick = std::max(longestTick, now - tickStart);
        tickStart = now;
        ++ticks;
        if (const CTransferProgressDlg* dialog = Frame().m_pProgressDlg) {
            readOutChanges += dialog->ProgressValue() != lastPerMille ? 1 : 0;
            lastPerMille = dialog->ProgressValue();
        }
    }));
    const std::uint64_t elapsed = platform::MicroTime() - start;

    EXPECT_TRUE(HoldsBytes(AreaD() / "big.bin", content));
    EXPECT_TRUE(Boxes().empty());
    const std::uint64_t steps = GetParam().chunks * DownloadStepMicros(GetParam().speed);
    // The start, the final reply and the re-listed folder cost a few exchanges more; a timer
    // period per chunk would add 30 ms each.
    EXPECT_GE(elapsed, steps);
    EXPECT_LE(elapsed, steps + steps / 20 + 25'000) << ticks << " ticks";
    EXPECT_LE(longestTick, 50'000u) << "the event loop waited too long for its turn";
    // The read-out moves while the file goes, but is renewed every 50 ms at most, not at every
    // tick: each renewal repaints the window.
    EXPECT_GE(readOutChanges, 1) << ticks << " ticks";
    EXPECT_LE(static_cast<std::uint64_t>(readOutChanges), elapsed / 50'000 + 1)
        << ticks << " ticks";
}

INSTANTIATE_TEST_SUITE_P(Buses, TransferPaceTest,
                         ::testing::Values(PaceCase{"FullSpeed", "full", usb::BusSpeed::Full, 8},
                                           PaceCase{"HighSpeed", "high", usb::BusSpeed::High, 64}),
                         [](const auto& row) { return std::string(row.param.name); });

// Notes the first key press the frame receives and what the upload looked like then.
class KeyPressSpy : public QObject {
public:
    explicit KeyPressSpy(CMainFrame& frame) : m_frame(frame) {}

    bool seen = false;
    bool uploadRunning = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !seen) {
            seen = true;
            uploadRunning = m_frame.m_pProgressDlg && m_frame.m_nPendingOp == pending::kUpload;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame& m_frame;
};

TEST_F(ShellTest, TheWindowHandlesAKeyPressWhileALongUploadRuns) {
    const std::string content = PatternBytes(1u << 20, 9);
    WriteBytes(AreaD() / "long.wav", content);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(
        Frame().QueueTransfer(PcPath("long.wav"), QStringLiteral("D:\\long.wav"), content.size()));
    Frame().StartUpload();
    ASSERT_TRUE(Frame().TimerActive());

    KeyPressSpy spy(Frame());
    Frame().installEventFilter(&spy);
    // The key is pressed once the upload is under way: after its first tick.
    Frame().OnTimerTick();
    QCoreApplication::postEvent(&Frame(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    // The real event loop, as the program runs it.
    for (int round = 0; round < 100'000 && Frame().TimerActive(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    Frame().removeEventFilter(&spy);

    EXPECT_FALSE(Frame().TimerActive());
    EXPECT_TRUE(spy.seen);
    EXPECT_TRUE(spy.uploadRunning) << "the key press waited for the end of the upload";
    EXPECT_TRUE(HoldsBytes(Pc("long.wav"), content));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace kemo::app::test
