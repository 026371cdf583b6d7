// SPDX-License-Identifier: MIT
// kestrel on the device stack, seen from both ends: the user-mode calls above and the USB
// device below.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptedUsbDevice.h"
#include "link/Channel.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "platform/kernel/NtStatus.h"
#include "platform/stack/DeviceStack.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "tests/support/RecorderInterfaces.h"

namespace kemo::test {
namespace {

using namespace platform;

// Runs the driver on a simulated device stack, with a scripted USB device on the bus below and
// file-style calls above. A test plugs a device, which is started or refused by the time Plug
// returns, then opens its interface path and reads, writes or sends control codes. Results are
// checked at both ends: what the caller gets back, and what the device recorded. The virtual clock
// times the waits, and each handle must be closed before the test ends.
constexpr std::uint32_t kVendorIn = 0x222000;
constexpr std::uint32_t kVendorOut = 0x222004;

class DriverStackTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body. The driver is loaded before any
    // device is plugged, so a new device finds it at once.
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(m_stack.LoadDriver(KEMO_TEST_DRIVER_DIR "/kestrel.inf", whyNot)) << whyNot;
        m_stack.AddBackend(m_bus);
    }
    // Runs while the stack and the bus still exist. A test that stops at an ASSERT before its
    // CloseHandle fails here as well.
    void TearDown() override { EXPECT_EQ(OpenHandleCount(), 0u) << "a test leaked a handle"; }

    // configuration: the bytes the device answers for its configuration descriptor, as they
    // arrive, where not the description's own.
    std::shared_ptr<ScriptedUsbDevice> Plug(
        usb::DeviceDescription description = RecorderDescription(),
        std::optional<Bytes> configuration = std::nullopt) {
        auto device = std::make_shared<ScriptedUsbDevice>(std::move(description));
        // Set before Attach: the tests look at the start status right after Plug, so the
        // descriptor has been read by then.
        device->configurationDescriptor = std::move(configuration);
        m_bus.Attach(device);
        return device;
    }

    std::shared_ptr<ScriptedUsbDevice> PlugAnswering(Bytes configuration) {
        return Plug(RecorderDescription(), std::move(configuration));
    }

    // The one recorder's handle; the test closes it.
    static Handle OpenOnly() {
        // EXPECT is used because GoogleTest's ASSERT macros cannot return from a function that
        // yields a value. With no path the caller gets kInvalidHandle instead of an access past
        // the end.
        const auto paths = RecorderInterfacePaths();
        EXPECT_EQ(paths.size(), 1u);
        return paths.empty() ? kInvalidHandle : OpenRecorderInterface(paths[0]);
    }

    // Members are destroyed in reverse order: the stack goes before the bus it was given, and the
    // clock goes last.
    ScopedVirtualClock m_clock;
    usb::SimulatedUsbBus m_bus;
    stack::DeviceStack m_stack;
};

TEST_F(DriverStackTest, AReadOfZeroBytesCompletesAtOnceAndSendsNothing) {
    auto device = Plug();
    const Handle h = OpenOnly();
    ASSERT_NE(h, kInvalidHandle);
    std::uint8_t buffer[64];
    // Starts at a value no read here gives, so the zero below proves that the call wrote it.
    std::uint32_t got = 99;
    EXPECT_TRUE(ReadFile(h, buffer, 0, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(device->bulkInAttempts, 0);
    CloseHandle(h);
}

// One read takes one packet: the second returns with 10 bytes rather than waiting to fill the 64
// it asked for.
TEST_F(DriverStackTest, AReadReturnsThePacketTheDeviceSent) {
    auto device = Plug();
    device->inPackets.push_back({Bytes(64, 0x11), std::nullopt});
    device->inPackets.push_back({Bytes(10, 0x22), std::nullopt});
    const Handle h = OpenOnly();
    std::uint8_t buffer[64];
    std::uint32_t got = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 64, &got));
    EXPECT_EQ(got, 64u);
    EXPECT_EQ(buffer[63], 0x11);
    ASSERT_TRUE(ReadFile(h, buffer, 64, &got));
    EXPECT_EQ(got, 10u) << "a shorter packet gives its own length";
    EXPECT_EQ(buffer[9], 0x22);
    CloseHandle(h);
}

// A write over 4096 bytes still succeeds but is cut short. The caller must look at the written
// count and send the other 904 bytes itself.
TEST_F(DriverStackTest, AWriteOf5000BytesSendsAndReports4096) {
    auto device = Plug();
    const Handle h = OpenOnly();
    std::vector<std::uint8_t> data(5000, 0x5A);
    std::uint32_t written = 0;
    ASSERT_TRUE(WriteFile(h, data.data(), 5000, &written));
    EXPECT_EQ(written, 4096u);
    EXPECT_EQ(device->outData.size(), 4096u);
    CloseHandle(h);
}

TEST_F(DriverStackTest, AReadStaysPendingUntilTheDeviceSendsData) {
    auto device = Plug();
    const Handle h = OpenOnly();
    const std::uint32_t start = m_clock.Now();
    // The packet is held back until 700 ticks after start, so a read that returned early would
    // have no data to give.
    device->inPackets.push_back({Bytes(64, 0x33), start + 700});
    std::uint8_t buffer[64];
    std::uint32_t got = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 64, &got));
    EXPECT_EQ(got, 64u);
    EXPECT_GE(m_clock.Now() - start, 700u);
    CloseHandle(h);
}

// No packet is queued, so the read can end only by the time limit of the call itself. The count is
// reset to 0, and the transfer must also leave the bus, or it could later complete for a caller
// that has gone.
TEST_F(DriverStackTest, AReadTheDeviceNeverAnswersIsCancelledAtTheCallersBound) {
    auto device = Plug();
    const Handle h = OpenOnly();
    std::uint8_t buffer[64];
    std::uint32_t got = 1;
    EXPECT_FALSE(ReadFile(h, buffer, 64, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(GetLastKernelStatus(), kernel::STATUS_CANCELLED);
    EXPECT_EQ(device->PendingTransfers(), 0u) << "the cancelled transfer is gone from the bus";
    CloseHandle(h);
}

TEST_F(DriverStackTest, DeviceControlAcceptsOnlyTheTwoVendorCodes) {
    auto device = Plug();
    const Handle h = OpenOnly();
    std::uint8_t block[8] = {};
    std::uint32_t returned = 0;
    // This code lies between the two vendor codes and the reset code 0x22200C of the next test,
    // and is refused. A known code without an input buffer gets the same status, and neither
    // reaches the device.
    EXPECT_FALSE(DeviceIoControl(h, 0x222008, block, sizeof block, nullptr, 0, &returned));
    EXPECT_EQ(GetLastKernelStatus(), kernel::STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(DeviceIoControl(h, kVendorOut, nullptr, 0, nullptr, 0, &returned))
        << "no input buffer";
    EXPECT_EQ(GetLastKernelStatus(), kernel::STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(device->vendorRequests.empty());
    CloseHandle(h);
}

TEST_F(DriverStackTest, TheResetCodeResetsTheDevicesPortAndTheHandleGoesOn) {
    auto device = Plug();
    const Handle h = OpenOnly();
    std::uint32_t returned = 7;

    ASSERT_TRUE(DeviceIoControl(h, 0x22200C, nullptr, 0, nullptr, 0, &returned));

    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(device->portResets, 1);
    EXPECT_TRUE(device->vendorRequests.empty());
    // The write after the reset shows that the OUT pipe still works through the same handle, with
    // no reopening.
    const std::uint8_t block[64] = {1, 2, 3};
    std::uint32_t written = 0;
    EXPECT_TRUE(WriteFile(h, block, sizeof block, &written));
    EXPECT_EQ(written, 64u);
    CloseHandle(h);
}

// The block has an 8-byte header: the request at byte 1, the value at bytes 2 and 3 and the length
// at bytes 6 and 7, both low byte first, then the data. So 0x56, 0x34 becomes the value 0x3456,
// and 11 bytes are 8 of header and 3 of data.
TEST_F(DriverStackTest, VendorCodesReachTheDeviceWithTheBlocksFields) {
    auto device = Plug();
    const Handle h = OpenOnly();
    //                       -   req   value       -     length      data
    std::uint8_t out[11] = {0, 0x12, 0x56, 0x34, 0, 0, 3, 0, 'a', 'b', 'c'};
    std::uint32_t returned = 7;
    ASSERT_TRUE(DeviceIoControl(h, kVendorOut, out, sizeof out, nullptr, 0, &returned));
    EXPECT_EQ(returned, 0u);
    // The same buffer serves as input and output, with 4 bytes of room after the header for the
    // length it asks for.
    std::uint8_t in[12] = {0, 0x21, 0x01, 0x00, 0, 0, 4, 0};
    ASSERT_TRUE(DeviceIoControl(h, kVendorIn, in, sizeof in, in, sizeof in, &returned));
    EXPECT_EQ(returned, 0u) << "no data goes back to the caller";

    ASSERT_EQ(device->vendorRequests.size(), 2u);
    const usb::SetupPacket& first = device->vendorRequests[0];
    EXPECT_EQ(first.requestType, 0x42) << "vendor, to an endpoint, host to device";
    EXPECT_EQ(first.request, 0x12);
    EXPECT_EQ(first.value, 0x3456);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.length, 3);
    EXPECT_EQ(device->vendorData[0], (Bytes{'a', 'b', 'c'}));
    const usb::SetupPacket& second = device->vendorRequests[1];
    // The same request type as 0x42 with the top bit set, which in USB marks the direction device
    // to host.
    EXPECT_EQ(second.requestType, 0xC2) << "vendor, to an endpoint, device to host";
    EXPECT_EQ(second.request, 0x21);
    EXPECT_EQ(second.value, 1);
    EXPECT_EQ(second.length, 4);
    CloseHandle(h);
}

TEST_F(DriverStackTest, AVendorBlockWhoseDataRunsPastTheBufferIsRefused) {
    auto device = Plug();
    const Handle h = OpenOnly();
    // The length field claims 200 bytes, so the data would end at byte 208 of a 10-byte buffer.
    // The block must be refused before any request goes out.
    std::uint8_t block[10] = {0, 1, 0, 0, 0, 0, 200, 0, 'x', 'y'};
    std::uint32_t returned = 0;
    EXPECT_FALSE(DeviceIoControl(h, kVendorOut, block, sizeof block, nullptr, 0, &returned));
    EXPECT_EQ(GetLastKernelStatus(), kernel::STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(device->vendorRequests.empty());
    CloseHandle(h);
}

// Units follow the order of plugging. Both interfaces are offered, yet the channel reads from the
// first recorder alone, as the attempt counts of the two devices show.
TEST_F(DriverStackTest, TwoRecordersGetUnitsZeroAndOneAndTheProgramUsesTheFirst) {
    auto first = Plug();
    auto second = Plug();
    const auto devices = m_stack.Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].parameters.at("Unit"), "0");
    EXPECT_EQ(devices[1].parameters.at("Unit"), "1");
    EXPECT_EQ(RecorderInterfacePaths().size(), 2u);

    first->inPackets.push_back({Bytes(64, 1), std::nullopt});
    Channel channel;
    ASSERT_TRUE(channel.OpenChannel());
    std::uint8_t block[64];
    EXPECT_EQ(channel.ReadBlock(block), 64u);
    // Closed before the fixture counts the open handles.
    channel.CloseChannel();
    EXPECT_EQ(first->bulkInAttempts, 1);
    EXPECT_EQ(second->bulkInAttempts, 0);
}

// The interface is exclusive: while one handle is open, another open fails with access denied, and
// closing the first is enough to free it.
TEST_F(DriverStackTest, ASecondOpenFails) {
    Plug();
    const auto paths = RecorderInterfacePaths();
    ASSERT_EQ(paths.size(), 1u);
    const Handle h = OpenRecorderInterface(paths[0]);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(OpenRecorderInterface(paths[0]), kInvalidHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    CloseHandle(h);
    const Handle again = OpenRecorderInterface(paths[0]);
    EXPECT_NE(again, kInvalidHandle) << "free again once closed";
    CloseHandle(again);
}

// Removal has two stages. The interface path disappears at once and reads fail, but the device
// stays listed as long as a handle is open; CloseHandle lets it go, so the last check must come
// after it.
TEST_F(DriverStackTest, AfterSurpriseRemovalAnOpenHandleGetsDeletePending) {
    auto device = Plug();
    const Handle h = OpenOnly();
    m_bus.Detach(device);
    std::uint8_t buffer[64];
    std::uint32_t got = 0;
    EXPECT_FALSE(ReadFile(h, buffer, 64, &got));
    EXPECT_EQ(GetLastKernelStatus(), kernel::STATUS_DELETE_PENDING);
    EXPECT_TRUE(RecorderInterfacePaths().empty());
    EXPECT_EQ(m_stack.Devices().size(), 1u) << "removal waits for the last handle";
    CloseHandle(h);
    EXPECT_TRUE(m_stack.Devices().empty());
}

TEST_F(DriverStackTest, ADeviceWithoutConfigurationOneDoesNotStart) {
    usb::DeviceDescription description = RecorderDescription();
    // The driver needs configuration 1. The device stays listed with its failure status but offers
    // no interface to open.
    description.configurationValue = 2;
    Plug(description);
    const auto devices = m_stack.Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_FALSE(devices[0].started);
    EXPECT_EQ(devices[0].startStatus, kernel::STATUS_UNSUCCESSFUL);
    EXPECT_TRUE(RecorderInterfacePaths().empty());
}

// Configuration 1 with interface 0 and the two bulk endpoints, 32 bytes; wTotalLength as given.
Bytes RecorderConfiguration(std::uint16_t totalLength) {
    // USB sends wTotalLength low byte first: 190 becomes 0xBE, 0x00. The four descriptors below
    // are 9 + 9 + 7 + 7 = 32 bytes whatever total is claimed.
    const auto low = static_cast<std::uint8_t>(totalLength & 0xFF);
    const auto high = static_cast<std::uint8_t>(totalLength >> 8);
    // clang-format off
    return Bytes{9, 2, low, high, 1, 1, 0, 0x80, 50,
                 9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                 7, 5, 0x81, 2, 64, 0, 0,
                 7, 5, 0x01, 2, 64, 0, 0};
    // clang-format on
}

// A recorder whose descriptors are odd but whose bulk IN endpoint is whole: it starts and
// reads, and writes only where its OUT endpoint is whole too.
struct DescriptorCase {
    const char* name;
    usb::DeviceDescription description;
    std::optional<Bytes> configuration;  // the bytes answered, where not the description's own
    // Whether a write through the opened handle must succeed; reads must succeed in every row.
    bool outPipeBound;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DescriptorCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const DescriptorCase& row, std::ostream* out) {
    *out << row.name;
}

std::vector<DescriptorCase> DescriptorCases() {
    usb::DeviceDescription onlyBulkIn = RecorderDescription();
    onlyBulkIn.endpoints = {{0x81, 64}};
    // Claims 190 bytes where at most 32 arrive, so parsing has to stop at the end of the data, not
    // at the claimed total.
    Bytes outEndpointCutOff = RecorderConfiguration(190);
    // The OUT endpoint begins at byte 25, after 9 + 9 + 7.
    outEndpointCutOff.resize(29);  // the OUT endpoint's first 4 bytes only
    return {
        {"OnlyBulkIn", onlyBulkIn, std::nullopt, false},
        {"LongerThanWhatArrived", RecorderDescription(), RecorderConfiguration(190), true},
        {"OutEndpointCutOffByTheEndOfTheData", RecorderDescription(), outEndpointCutOff, false},
    };
}

class DescriptorCaseTest : public DriverStackTest,
                           public ::testing::WithParamInterface<DescriptorCase> {};

// The write sends back the buffer just read, so the device must have received 64 bytes of value 3.
// Without an OUT pipe the write fails, while the start and the read are unaffected.
TEST_P(DescriptorCaseTest, StartsReadsAndWritesOnlyWhereTheOutEndpointIsWhole) {
    const DescriptorCase& row = GetParam();
    auto device = Plug(row.description, row.configuration);
    ASSERT_TRUE(m_stack.Devices().at(0).started);
    device->inPackets.push_back({Bytes(64, 3), std::nullopt});
    const Handle h = OpenOnly();
    ASSERT_NE(h, kInvalidHandle);
    std::uint8_t buffer[64];
    std::uint32_t got = 0;
    EXPECT_TRUE(ReadFile(h, buffer, 64, &got));
    EXPECT_EQ(got, 64u);
    std::uint32_t written = 0;
    if (row.outPipeBound) {
        EXPECT_TRUE(WriteFile(h, buffer, 64, &written));
        EXPECT_EQ(written, 64u);
        EXPECT_EQ(device->outData, Bytes(64, 3));
    } else {
        EXPECT_FALSE(WriteFile(h, buffer, 64, &written)) << "there is no OUT pipe to write to";
        EXPECT_TRUE(device->outData.empty());
    }
    CloseHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, DescriptorCaseTest, ::testing::ValuesIn(DescriptorCases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DriverStackTest, ADescriptorShorterThanItsHeaderDoesNotStart) {
    // Both answers fall short of the 9-byte header, in different ways: the first claims 32 bytes
    // but only 5 arrive, the second arrives whole with 32 but claims a total of 5.
    const std::vector<Bytes> answers = {Bytes{9, 2, 32, 0, 1}, RecorderConfiguration(5)};
    for (const Bytes& answer : answers) {
        PlugAnswering(answer);
    }
    const auto devices = m_stack.Devices();
    ASSERT_EQ(devices.size(), answers.size());
    for (const auto& device : devices) {
        EXPECT_FALSE(device.started);
        EXPECT_EQ(device.startStatus, kernel::STATUS_UNSUCCESSFUL);
    }
    EXPECT_TRUE(RecorderInterfacePaths().empty());
}

TEST_F(DriverStackTest, AnotherVendorsDeviceGetsNoDriver) {
    usb::DeviceDescription description = RecorderDescription();
    // Changing the product id alone is enough to find no driver. The device is still listed, with
    // hasDriver false.
    description.productId = 0x0001;
    Plug(description);
    ASSERT_EQ(m_stack.Devices().size(), 1u);
    EXPECT_FALSE(m_stack.Devices()[0].hasDriver);
    EXPECT_TRUE(RecorderInterfacePaths().empty());
}

TEST_F(DriverStackTest, StopThenStartSelectsTheConfigurationAgainAndRebindsThePipes) {
    auto device = Plug();
    // The location names the device to StopDevice and StartDevice.
    const std::string location = m_stack.Devices().at(0).location;
    EXPECT_EQ(m_stack.StopDevice(location), kernel::STATUS_SUCCESS);
    EXPECT_TRUE(RecorderInterfacePaths().empty()) << "a stopped device offers no interface";
    EXPECT_EQ(m_stack.StartDevice(location), kernel::STATUS_SUCCESS);
    // The first start selects configuration 1, the stop selects 0 and the second start selects 1
    // again. The read and the write below then use both pipes, which fails if either was not bound
    // anew.
    EXPECT_EQ(device->ConfigurationHistory(), (std::vector<std::uint8_t>{1, 0, 1}));

    device->inPackets.push_back({Bytes(64, 9), std::nullopt});
    const Handle h = OpenOnly();
    std::uint8_t buffer[64];
    std::uint32_t got = 0;
    EXPECT_TRUE(ReadFile(h, buffer, 64, &got));
    EXPECT_EQ(got, 64u);
    std::uint32_t written = 0;
    EXPECT_TRUE(WriteFile(h, buffer, 64, &written));
    EXPECT_EQ(written, 64u);
    CloseHandle(h);
}

// The stop succeeds although a handle is open. The held read ends cancelled at the caller's limit
// without reaching the device; the read after the restart is a new call, and it shows that the
// handle opened before the stop still works.
TEST_F(DriverStackTest, AReadWhileStoppedIsHeldAndRunsAfterTheNextStart) {
    auto device = Plug();
    const Handle h = OpenOnly();
    const std::string location = m_stack.Devices().at(0).location;
    ASSERT_EQ(m_stack.StopDevice(location), kernel::STATUS_SUCCESS);
    std::uint8_t buffer[64];
    std::uint32_t got = 0;
    EXPECT_FALSE(ReadFile(h, buffer, 64, &got)) << "held until the caller's bound";
    EXPECT_EQ(GetLastKernelStatus(), kernel::STATUS_CANCELLED);
    EXPECT_EQ(device->bulkInAttempts, 0) << "nothing reached the device while it was stopped";
    ASSERT_EQ(m_stack.StartDevice(location), kernel::STATUS_SUCCESS);
    device->inPackets.push_back({Bytes(64, 4), std::nullopt});
    EXPECT_TRUE(ReadFile(h, buffer, 64, &got));
    CloseHandle(h);
}

}  // namespace
}  // namespace kemo::test
