// SPDX-License-Identifier: MIT
// The emulated recorder as the program finds it: an interface of the recorder's class,
// opened exclusively, read and written through the user-mode device calls.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RecorderTestHost.h"
#include "link/SharedConstants.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "platform/stack/DeviceRuntime.h"
#include "platform/usb/UsbDevice.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "tests/support/RecorderInterfaces.h"

namespace kemo::recorder::test {
namespace {

using namespace platform;

// The helpers ask the device layer afresh at each call, so a test sees an attach, a refusal or a
// detach as soon as it has happened. Nothing about the interface is kept in the fixture.
class AttachedRecorderTest : public RecorderTest {
protected:
    // The path of the first interface of the recorder's class, or empty.
    static std::string FirstInterfacePath() {
        const auto paths = kemo::test::RecorderInterfacePaths();
        return paths.empty() ? std::string() : paths[0];
    }

    static std::size_t InterfaceCount() { return kemo::test::RecorderInterfacePaths().size(); }

    // The runtime is one instance for the whole process, so this text is not tied to a particular
    // AttachedRecorder. It is empty when there is nothing to report.
    static std::string Problem() { return stack::DeviceRuntime::Instance().RecorderProblem(); }

    static Handle OpenPath(const std::string& path) {
        return kemo::test::OpenRecorderInterface(path);
    }
};

// Qt ends the program through exit() when the display goes away: the device objects still
// alive then are torn down by static destructors, which must not crash on the way out.
TEST_F(AttachedRecorderTest, AProgramEndingThroughExitWithARecorderAttachedEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            stack::DeviceRuntime::Instance();
            AttachedRecorder attached(BaseConfig());
            if (kemo::test::RecorderInterfacePaths().empty()) {
                std::_Exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AttachedRecorderTest, IsFoundOpenedOnceAndAnswersThroughTheDeviceCalls) {
    AttachedRecorder attached(BaseConfig());
    const std::string path = FirstInterfacePath();
    // An empty path fails here too, which stops the test before it tries to open nothing.
    ASSERT_NE(path.find("{d13e0e98-6e25-4654-9d11-561bef9d28e4}"), std::string::npos) << path;

    const Handle handle = OpenPath(path);
    ASSERT_NE(handle, kInvalidHandle);
    EXPECT_EQ(OpenPath(path), kInvalidHandle) << "the device is exclusive";
    // The error code belongs to the last failed call, so it is checked before any other device
    // call can replace it.
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);

    const std::uint32_t command = CommandWord(kDevice, 0);
    const Bytes request = FrameRequest(command, CheckWordOf(command), 0, HandshakePayload());
    std::uint32_t moved = 0;
    ASSERT_TRUE(WriteFile(handle, request.data(), 64, &moved));
    EXPECT_EQ(moved, 64u);
    Bytes reply(64);
    ASSERT_TRUE(ReadFile(handle, reply.data(), 64, &moved));
    EXPECT_EQ(moved, 64u);
    // The reply's payload starts after the 16-byte header, and the recorder answers the first
    // handshake word with all its bits inverted.
    EXPECT_EQ(WordAt(reply, 16), ~kHandshakeWords[0]);

    EXPECT_TRUE(CloseHandle(handle));
    const Handle again = OpenPath(path);
    EXPECT_NE(again, kInvalidHandle) << "free again once closed";
    CloseHandle(again);
}

TEST_F(AttachedRecorderTest, ReadOfARecorderThatStoppedAnsweringEndsAfterTheBound) {
    AttachedRecorder attached(BaseConfig());
    // The fault is armed before the read, so the read finds no data at all and has to run into its
    // time limit.
    attached.Recorder().Faults().stopAnswering = true;
    const Handle handle = OpenPath(FirstInterfacePath());
    ASSERT_NE(handle, kInvalidHandle);
    const std::uint32_t start = m_clock.Now();
    Bytes block(64);
    // The odd starting value proves that a failed read sets the count to 0 itself.
    std::uint32_t moved = 99;
    EXPECT_FALSE(ReadFile(handle, block.data(), 64, &moved));
    EXPECT_EQ(GetLastError(), kErrorSemTimeout);
    EXPECT_EQ(moved, 0u);
    EXPECT_GE(m_clock.Now() - start, kReadBoundMs);
    // The read may overrun its bound by one millisecond at most, and the line before shows that it
    // does not give up early.
    EXPECT_LE(m_clock.Now() - start, kReadBoundMs + 1);
    CloseHandle(handle);
}

struct PortCase {
    const char* name;
    usb::BusSpeed speed;
    std::uint64_t submittedAfterMicros;  // how far into a (micro)frame the write is made
    std::uint32_t bytes;
    std::uint64_t takesMicros;  // until the write returns
};

void PrintTo(const PortCase& row, std::ostream* out) {
    *out << row.name;
}

// It inherits the fixture's path and open helpers, and runs its test once for each row of the
// table below.
class RecorderPortTest : public AttachedRecorderTest,
                         public ::testing::WithParamInterface<PortCase> {};

TEST_P(RecorderPortTest, AWriteCompletesAtTheEndOfTheFrameInWhichItsPacketsFit) {
    RecorderConfig config = BaseConfig();
    config.busSpeed = GetParam().speed;
    AttachedRecorder attached(config);
    const Handle handle = OpenPath(FirstInterfacePath());
    ASSERT_NE(handle, kInvalidHandle);
    // Blocks that are no request header are skipped by the recorder: only the bus time counts.
    const Bytes data(GetParam().bytes, 0);
    std::uint32_t moved = 0;
    // A whole millisecond is a whole frame on both ports.
    const std::uint64_t start = (MicroTime() / 1000 + 1) * 1000 + GetParam().submittedAfterMicros;
    SleepUntilMicros(start);
    ASSERT_TRUE(WriteFile(handle, data.data(), GetParam().bytes, &moved));
    EXPECT_EQ(moved, GetParam().bytes);
    EXPECT_EQ(MicroTime() - start, GetParam().takesMicros);
    CloseHandle(handle);
}

// Full speed: 19 packets of 64 bytes a 1 ms frame; high speed: 13 packets of 512 bytes a
// 125 us microframe. The packet slots of a frame that went by before the write are lost to it.
INSTANTIATE_TEST_SUITE_P(
    Speeds, RecorderPortTest,
    ::testing::Values(PortCase{"FullBlockAtFrameStart", usb::BusSpeed::Full, 0, 64, 1000},
                      PortCase{"FullSliceInFourFrames", usb::BusSpeed::Full, 0, 4096, 4000},
                      PortCase{"FullSliceFromMidFrame", usb::BusSpeed::Full, 500, 4096, 3500},
                      PortCase{"FullBlockTooLateForItsFrame", usb::BusSpeed::Full, 999, 64, 1001},
                      PortCase{"HighBlockAtFrameStart", usb::BusSpeed::High, 0, 64, 125},
                      PortCase{"HighSliceAtFrameStart", usb::BusSpeed::High, 0, 4096, 125},
                      PortCase{"HighSliceFitsTheFramesRest", usb::BusSpeed::High, 30, 4096, 95},
                      PortCase{"HighSliceTooLateForItsFrame", usb::BusSpeed::High, 60, 4096, 190},
                      PortCase{"Unlimited", usb::BusSpeed::Unlimited, 30, 4096, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AttachedRecorderTest, ASecondRecorderOnTheSameFolderIsRefusedAsInUseElsewhere) {
    AttachedRecorder first(BaseConfig());
    {
        AttachedRecorder second(BaseConfig());
        // The second object is constructed without an error of its own; the refusal shows only in
        // the unchanged count and in the problem text.
        EXPECT_EQ(InterfaceCount(), 1u) << "only the holder's recorder is there to be opened";
        EXPECT_EQ(Problem(), usb::kRecorderInUseText);
    }
    // The text goes away with the refused recorder, while the first one stays attached.
    EXPECT_EQ(Problem(), "");
    const Handle handle = OpenPath(FirstInterfacePath());
    EXPECT_NE(handle, kInvalidHandle) << "the holder's recorder still works";
    CloseHandle(handle);
}

TEST_F(AttachedRecorderTest, TheFolderIsFreeAgainOnceItsHolderIsGone) {
    { AttachedRecorder first(BaseConfig()); }
    // The first recorder was destroyed at its closing brace, so the folder is released by
    // destruction alone, with no call to Detach.
    AttachedRecorder next(BaseConfig());
    EXPECT_EQ(InterfaceCount(), 1u);
    EXPECT_EQ(Problem(), "");
}

TEST_F(AttachedRecorderTest, ScratchFilesOfAnEarlierHolderAreRemovedWhenTheFolderIsTaken) {
    const std::filesystem::path scratch = BaseConfig().root / ".incoming";
    std::filesystem::create_directories(scratch);
    // The file is planted before the recorder is attached, because the clearing happens when the
    // folder is taken.
    std::ofstream(scratch / "download-4242-1.part") << "a download that never finished";
    AttachedRecorder attached(BaseConfig());
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

TEST_F(AttachedRecorderTest, DetachMakesTheInterfaceVanishAndOpenHandlesFail) {
    AttachedRecorder attached(BaseConfig());
    const Handle handle = OpenPath(FirstInterfacePath());
    ASSERT_NE(handle, kInvalidHandle);
    // The handle is deliberately still open: detaching does not wait for it, and the read below
    // has to fail instead of hanging or returning old data.
    attached.Detach();
    EXPECT_TRUE(FirstInterfacePath().empty());
    // The recorder object outlives its interface, so its state can still be asked for after
    // Detach.
    EXPECT_TRUE(attached.Recorder().IsUnplugged());
    Bytes block(64);
    std::uint32_t moved = 0;
    EXPECT_FALSE(ReadFile(handle, block.data(), 64, &moved));
    // The handle still belongs to the test after the device is gone and has to be closed.
    CloseHandle(handle);
}

}  // namespace
}  // namespace kemo::recorder::test
