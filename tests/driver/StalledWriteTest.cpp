// SPDX-License-Identifier: MIT
// A device that stops taking OUT data: the write ends at the platform's bound as a failure,
// whether the backend completes transfers at once (the simulated bus) or only from its event
// handling, as libusb does.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedUsbDevice.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "platform/kernel/NtStatus.h"
#include "platform/stack/DeviceStack.h"
#include "platform/usb/CompletionQueue.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "tests/support/RecorderInterfaces.h"

namespace kemo::test {
namespace {

using namespace platform;

// A recorder behind a backend that, like libusb, hands every completion over from its event
// handling (Service) and never from inside Submit or Cancel. Its OUT endpoint takes nothing.
class QueuedCompletionDevice : public usb::UsbDevice {
public:
    explicit QueuedCompletionDevice(usb::CompletionQueue& completions)
        : m_completions(completions) {}

    std::string HardwareId() const override { return "USB\\VID_1209&PID_000A"; }
    std::string Location() const override { return "queued-1"; }

    // Any type other than the device descriptor gets the configuration bytes, whatever the index.
    // A short buffer receives the leading part, and transferred tells how much that was.
    usb::TransferStatus GetDescriptor(std::uint8_t type, std::uint8_t, std::uint8_t* buffer,
                                      std::size_t length, std::size_t& transferred) override {
        // clang-format off
        static const Bytes device = {18, 1, 0, 2, 0, 0, 0, 64, 0x09, 0x12, 0x0A, 0, 0, 1,
                                     0, 0, 0, 1};
        static const Bytes configuration = {9, 2, 32, 0, 1, 1, 0, 0x80, 50,
                                            9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                                            7, 5, 0x81, 2, 64, 0, 0,
                                            7, 5, 0x01, 2, 64, 0, 0};
        // clang-format on
        const Bytes& answer = type == usb::kDescriptorDevice ? device : configuration;
        transferred = std::min(length, answer.size());
        std::copy_n(answer.begin(), transferred, buffer);
        return usb::TransferStatus::Completed;
    }
    usb::TransferStatus SetConfiguration(std::uint8_t) override {
        return usb::TransferStatus::Completed;
    }
    // Every control request ends at once as stalled with no bytes moved, so nothing on the control
    // path stays pending.
    usb::TransferStatus ControlTransfer(const usb::SetupPacket&, std::uint8_t*,
                                        std::size_t& transferred) override {
        transferred = 0;
        return usb::TransferStatus::Stalled;
    }
    // Files the transfer under a fresh id and does no more. Nothing in this class completes it by
    // itself, so CancelBulk is its one way out of m_pending, whichever endpoint it was for.
    std::uint64_t SubmitBulk(std::shared_ptr<usb::BulkTransfer> transfer) override {
        const std::uint64_t id = m_nextId++;
        m_pending.emplace(id, std::move(transfer));
        return id;
    }
    // Counts each call, even one for an id that is no longer pending. A pending transfer is queued
    // as cancelled with zero bytes, and its owner hears of it when the backend's Service delivers
    // the queue. A caller that waits for the completion after cancelling therefore has to keep
    // Service running.
    void CancelBulk(std::uint64_t id) override {
        ++cancels;
        const auto it = m_pending.find(id);
        if (it != m_pending.end()) {
            m_completions.Push(std::move(it->second), usb::TransferStatus::Cancelled, 0);
            m_pending.erase(it);
        }
    }

    std::size_t Pending() const { return m_pending.size(); }
    int cancels = 0;

private:
    // Owned by the backend, not by the device: a device kept alive through its shared pointer must
    // not be used to cancel once the backend is gone.
    usb::CompletionQueue& m_completions;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<usb::BulkTransfer>> m_pending;
};

class QueuedCompletionBackend : public usb::UsbHostBackend {
public:
    QueuedCompletionBackend() : device(std::make_shared<QueuedCompletionDevice>(m_completions)) {}

    // The one device arrives during Start itself and stays for the backend's life, so the removal
    // handler is not kept.
    void Start(ArrivalHandler arrived, RemovalHandler) override { arrived(device); }
    // Returns without waiting, whatever time it is given. This is the backend's one call to
    // DeliverQueued.
    void Service(std::uint32_t) override { m_completions.DeliverQueued(); }

private:
    // Has to stay declared before device: members are built in declaration order, and the device's
    // constructor binds a reference to this queue.
    usb::CompletionQueue m_completions;

public:
    std::shared_ptr<QueuedCompletionDevice> device;
};

class StalledWriteTest : public ::testing::Test {
protected:
    // Only the driver is loaded here; each test adds its own backend afterwards. A failed
    // assertion in SetUp makes the framework skip the test body.
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(m_stack.LoadDriver(KEMO_TEST_DRIVER_DIR "/kestrel.inf", whyNot)) << whyNot;
    }
    // Runs while the stack and the buses still exist, so a test has to close its handle itself;
    // destroying the fixture comes too late for this count.
    void TearDown() override { EXPECT_EQ(OpenHandleCount(), 0u) << "a test leaked a handle"; }

    // Gives kInvalidHandle when no interface is present, so callers assert on the handle alone.
    // Each test brings in one device, which makes the first path the right one.
    static Handle OpenFirst() {
        const auto paths = RecorderInterfacePaths();
        return paths.empty() ? kInvalidHandle : OpenRecorderInterface(paths[0]);
    }

    // One 4096-byte write; how long it took and what it reported.
    struct WriteOutcome {
        bool ok = true;
        // Not zero, so the check for zero bytes passes only if a failing WriteFile stores that
        // count itself.
        std::uint32_t written = 99;
        std::uint32_t waitedMs = 0;
        std::uint32_t error = 0;
    };
    WriteOutcome WriteSlice(Handle h) {
        const Bytes data(4096, 0x6B);
        WriteOutcome outcome;
        // Taken from the virtual clock, so waitedMs is simulated time and the bounds can be
        // checked to the millisecond, however slow the machine is.
        const std::uint32_t start = m_clock.Now();
        outcome.ok = WriteFile(h, data.data(), 4096, &outcome.written);
        // Read directly after the write, before another call can replace the last error.
        outcome.error = GetLastError();
        outcome.waitedMs = m_clock.Now() - start;
        return outcome;
    }

    // The write gave up at its bound, a timeout, with nothing written.
    static void ExpectFailedAtTheBound(const WriteOutcome& stalled) {
        EXPECT_FALSE(stalled.ok);
        EXPECT_EQ(stalled.written, 0u);
        EXPECT_EQ(stalled.error, kErrorSemTimeout);
        EXPECT_GE(stalled.waitedMs, kWriteBoundMs);
        // One millisecond of slack above the bound. With the check before it, this rejects both a
        // write that gives up early and one that waits for the bound twice.
        EXPECT_LE(stalled.waitedMs, kWriteBoundMs + 1);
    }

    // The buses outlive the stack that uses them.
    ScopedVirtualClock m_clock;
    usb::SimulatedUsbBus m_bus;
    QueuedCompletionBackend m_queued;
    stack::DeviceStack m_stack;
};

TEST_F(StalledWriteTest, OnTheSimulatedBusTheWriteFailsAtTheBoundAndTheNextOneWorks) {
    m_stack.AddBackend(m_bus);
    auto device = std::make_shared<ScriptedUsbDevice>(RecorderDescription());
    m_bus.Attach(device);
    const Handle h = OpenFirst();
    ASSERT_NE(h, kInvalidHandle);

    // Switched off only once the handle is open, so the stall meets the write and not the opening.
    device->takesOutData = false;
    ExpectFailedAtTheBound(WriteSlice(h));
    EXPECT_EQ(device->PendingTransfers(), 0u) << "the abandoned transfer is gone from the bus";
    EXPECT_TRUE(device->outData.empty());

    // The same handle is used again, which shows that a timed-out write does not spoil it. outData
    // must then hold exactly 4096 bytes; anything more would be data of the abandoned write
    // arriving late.
    device->takesOutData = true;
    const WriteOutcome next = WriteSlice(h);
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(next.written, 4096u);
    EXPECT_EQ(device->outData.size(), 4096u);
    CloseHandle(h);
}

TEST_F(StalledWriteTest, WithCompletionsFromEventHandlingTheWriteFailsAtTheBound) {
    m_stack.AddBackend(m_queued);
    // at(0) throws if the backend's device did not arrive, which also fails the test. A device
    // that arrived but did not start is reported with its status.
    ASSERT_TRUE(m_stack.Devices().at(0).started) << m_stack.Devices().at(0).startStatus;
    const Handle h = OpenFirst();
    ASSERT_NE(h, kInvalidHandle);

    ExpectFailedAtTheBound(WriteSlice(h));
    // Checked before CloseHandle, so cancels made while closing do not count. The counter covers
    // all endpoints: exactly one means that the timed-out write was cancelled once and no other
    // transfer with it.
    EXPECT_EQ(m_queued.device->cancels, 1);
    EXPECT_EQ(m_queued.device->Pending(), 0u);
    CloseHandle(h);
}

}  // namespace
}  // namespace kemo::test
