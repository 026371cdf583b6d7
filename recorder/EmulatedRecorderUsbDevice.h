// SPDX-License-Identifier: MIT
#pragma once

// The emulated recorder as a device on the simulated USB bus, with the recorder's
// descriptors: configuration 1, interface 0, bulk IN 0x81 and bulk OUT 0x01.

#include <memory>
#include <optional>
#include <string>

#include "EmulatedRecorder.h"
#include "FolderLock.h"
#include "platform/usb/SimulatedUsbDevice.h"

namespace kemo::recorder {

inline constexpr std::uint16_t kRecorderVendorId = 0x1209;
inline constexpr std::uint16_t kRecorderProductId = 0x000A;

class EmulatedRecorderUsbDevice : public usb::SimulatedUsbDevice {
public:
    explicit EmulatedRecorderUsbDevice(std::shared_ptr<EmulatedRecorder> recorder);
    ~EmulatedRecorderUsbDevice() override;

    // Configuring the recorder takes its folder for this program, as a real recorder is
    // claimed; a folder held elsewhere refuses, and the recorder does not start.
    usb::TransferStatus SetConfiguration(std::uint8_t value) override;
    std::string LastError() const override { return m_lastError; }

protected:
    usb::DeviceAnswer OnBulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t n,
                                std::size_t& accepted) override;
    usb::DeviceAnswer OnBulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t n,
                               std::size_t& delivered) override;
    void OnPortReset() override { m_recorder->ResetPort(); }

private:
    std::shared_ptr<EmulatedRecorder> m_recorder;
    std::optional<FolderLock> m_folderLock;
    std::string m_lastError;
};

}  // namespace kemo::recorder
