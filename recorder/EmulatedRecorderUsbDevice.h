// SPDX-License-Identifier: MIT
#pragma once

// The emulated recorder as a device on the simulated USB bus, with the recorder's
// descriptors: configuration 1, interface 0, bulk IN 0x81 and bulk OUT 0x01.

#include <memory>

#include "EmulatedRecorder.h"
#include "platform/usb/SimulatedUsbDevice.h"

namespace kemo::recorder {

inline constexpr std::uint16_t kRecorderVendorId = 0x1209;
inline constexpr std::uint16_t kRecorderProductId = 0x000A;

class EmulatedRecorderUsbDevice : public usb::SimulatedUsbDevice {
public:
    explicit EmulatedRecorderUsbDevice(std::shared_ptr<EmulatedRecorder> recorder);

protected:
    usb::DeviceAnswer OnBulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t n,
                                std::size_t& accepted) override;
    usb::DeviceAnswer OnBulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t n,
                               std::size_t& delivered) override;

private:
    std::shared_ptr<EmulatedRecorder> m_recorder;
};

}  // namespace kemo::recorder
