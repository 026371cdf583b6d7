// SPDX-License-Identifier: MIT
#include "ScriptedUsbDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/Clock.h"

namespace kemo::test {

// Plays the device side of a USB conversation from members that a test fills in, and records what
// the host sends. Bulk IN hands out inPackets from the front, bulk OUT appends to outData or
// refuses, and each vendor request adds one entry to both vendorRequests and vendorData, so one
// index describes one request in both. A replaced configuration descriptor is served only while
// the device is connected; other descriptor calls go to the base class.
usb::TransferStatus ScriptedUsbDevice::GetDescriptor(std::uint8_t type, std::uint8_t index,
                                                     std::uint8_t* buffer, std::size_t length,
                                                     std::size_t& transferred) {
    if (!configurationDescriptor || type != usb::kDescriptorConfiguration || !IsConnected()) {
        return SimulatedUsbDevice::GetDescriptor(type, index, buffer, length, transferred);
    }
    transferred = std::min(length, configurationDescriptor->size());
    std::memcpy(buffer, configurationDescriptor->data(), transferred);
    return usb::TransferStatus::Completed;
}

usb::DeviceAnswer ScriptedUsbDevice::OnBulkOut(std::uint8_t, const std::uint8_t* data,
                                               std::size_t n, std::size_t& accepted) {
    accepted = 0;
    if (!takesOutData) {
        return usb::DeviceAnswer::Nak;
    }
    outData.insert(outData.end(), data, data + n);
    accepted = n;
    return usb::DeviceAnswer::Done;
}

usb::DeviceAnswer ScriptedUsbDevice::OnBulkIn(std::uint8_t, std::uint8_t* data, std::size_t n,
                                              std::size_t& delivered) {
    ++bulkInAttempts;
    delivered = 0;
    if (inPackets.empty()) {
        return usb::DeviceAnswer::Nak;
    }
    const Packet& next = inPackets.front();
    // Reading the difference as signed keeps the order right when the tick counter wraps: with
    // notBefore 5 and the tick at 0xFFFFFFFE it is -7, so the packet still waits.
    if (next.notBefore && static_cast<std::int32_t>(platform::TickCount() - *next.notBefore) < 0) {
        return usb::DeviceAnswer::Nak;
    }
    delivered = std::min(n, next.data.size());
    std::memcpy(data, next.data.data(), delivered);
    // The whole packet goes even if n was smaller: of 100 bytes read with n 64, the last 36 are
    // dropped. next refers to this element, so the pop has to follow the copy.
    inPackets.pop_front();
    return usb::DeviceAnswer::Done;
}

usb::DeviceAnswer ScriptedUsbDevice::OnVendorRequest(const usb::SetupPacket& setup,
                                                     std::uint8_t* data, std::size_t& transferred) {
    vendorRequests.push_back(setup);
    if ((setup.requestType & usb::kRequestTypeIn) != 0) {
        std::fill(data, data + setup.length, 0xA5);
        vendorData.emplace_back();
    } else {
        vendorData.emplace_back(data, data + setup.length);
    }
    transferred = setup.length;
    return usb::DeviceAnswer::Done;
}

usb::DeviceDescription RecorderDescription() {
    usb::DeviceDescription d;
    d.vendorId = 0x1209;
    d.productId = 0x000A;
    d.configurationValue = 1;
    d.interfaceNumber = 0;
    d.endpoints = {{0x81, 64}, {0x01, 64}};
    return d;
}

}  // namespace kemo::test
