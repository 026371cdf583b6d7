// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/usb/SimulatedUsbDevice.h"

namespace kemo::test {

using Bytes = std::vector<std::uint8_t>;

// A USB device a test scripts: IN packets it will send (optionally not before a tick), what
// arrived on OUT, and the vendor requests it saw.
class ScriptedUsbDevice : public usb::SimulatedUsbDevice {
public:
    explicit ScriptedUsbDevice(usb::DeviceDescription description)
        : SimulatedUsbDevice(std::move(description)) {}

    struct Packet {
        Bytes data;
        std::optional<std::uint32_t> notBefore;
    };
    std::deque<Packet> inPackets;
    Bytes outData;
    std::vector<usb::SetupPacket> vendorRequests;
    std::vector<Bytes> vendorData;
    int bulkInAttempts = 0;
    int portResets = 0;
    // False: OUT data is not taken, every write stays pending as on a stalled device.
    bool takesOutData = true;
    // When set, the bytes the device answers for its configuration descriptor, whatever they
    // claim of themselves.
    std::optional<Bytes> configurationDescriptor;

    usb::TransferStatus GetDescriptor(std::uint8_t type, std::uint8_t index, std::uint8_t* buffer,
                                      std::size_t length, std::size_t& transferred) override;

protected:
    usb::DeviceAnswer OnBulkOut(std::uint8_t, const std::uint8_t* data, std::size_t n,
                                std::size_t& accepted) override;
    usb::DeviceAnswer OnBulkIn(std::uint8_t, std::uint8_t* data, std::size_t n,
                               std::size_t& delivered) override;
    usb::DeviceAnswer OnVendorRequest(const usb::SetupPacket& setup, std::uint8_t* data,
                                      std::size_t& transferred) override;
    void OnPortReset() override { ++portResets; }
};

// The recorder's descriptors: configuration 1, interface 0, bulk IN 0x81 and bulk OUT 0x01.
usb::DeviceDescription RecorderDescription();

}  // namespace kemo::test
