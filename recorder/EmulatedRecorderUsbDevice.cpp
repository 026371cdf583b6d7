// SPDX-License-Identifier: MIT
#include "EmulatedRecorderUsbDevice.h"

#include <cerrno>
#include <cstring>

#include "IncomingData.h"
#include "RecorderStorage.h"

namespace kemo::recorder {
namespace {

// Translates between the simulated bus and the recorder: bulk transfers become HostWrite and
// HostRead calls, and the PipeResult becomes the bus's answer. A read with nothing to send is
// answered Nak, while Gone asks the bus to disconnect and stalls. Configuring also takes the
// folder lock and value 0 gives it back, so the recorder holds its folder only while configured.
usb::DeviceDescription RecorderDescriptors() {
    usb::DeviceDescription d;
    d.vendorId = kRecorderVendorId;
    d.productId = kRecorderProductId;
    d.configurationValue = 1;
    d.interfaceNumber = 0;
    d.endpoints = {{0x81, 512}, {0x01, 512}};
    return d;
}

}  // namespace

EmulatedRecorderUsbDevice::EmulatedRecorderUsbDevice(std::shared_ptr<EmulatedRecorder> recorder)
    : SimulatedUsbDevice(RecorderDescriptors()), m_recorder(std::move(recorder)) {}

EmulatedRecorderUsbDevice::~EmulatedRecorderUsbDevice() = default;

usb::TransferStatus EmulatedRecorderUsbDevice::SetConfiguration(std::uint8_t value) {
    // Value 0 is USB's unconfigured state, so the folder is freed for another holder.
    if (value == 0) {
        m_folderLock.reset();
    } else if (!m_folderLock) {
        int error = 0;
        // Reached only without a lock in hand: a second open of the folder would count as another
        // holder and be refused by our own lock.
        m_folderLock = FolderLock::Take(m_recorder->Config().root, error);
        if (!m_folderLock) {
            m_lastError = error == EWOULDBLOCK ? std::string(usb::kRecorderInUseText)
                                               : "the recorder's folder cannot be opened: " +
                                                     std::string(std::strerror(error));
            return usb::TransferStatus::Error;
        }
        // The lock is held from here on, so the scratch files removed below cannot belong to
        // another lock holder's running transfer.
        m_lastError.clear();
        // Scratch files of a holder that ended before its transfers did.
        RemoveScratchFiles(RecorderStorage(m_recorder->Config().root).ScratchFolder());
    }
    return SimulatedUsbDevice::SetConfiguration(value);
}

usb::DeviceAnswer EmulatedRecorderUsbDevice::OnBulkOut(std::uint8_t, const std::uint8_t* data,
                                                       std::size_t n, std::size_t& accepted) {
    accepted = 0;
    // Tested before HostWrite, so the recorder sees none of the bytes and accepted stays 0.
    if (m_recorder->Faults().stopTakingData) {
        return usb::DeviceAnswer::Nak;
    }
    if (m_recorder->HostWrite(data, n, accepted) == PipeResult::Gone) {
        // The recorder unplugged itself: to the host the cable is gone.
        RequestDisconnect();
        return usb::DeviceAnswer::Stall;
    }
    return usb::DeviceAnswer::Done;
}

usb::DeviceAnswer EmulatedRecorderUsbDevice::OnBulkIn(std::uint8_t, std::uint8_t* data,
                                                      std::size_t n, std::size_t& delivered) {
    delivered = 0;
    switch (m_recorder->HostRead(data, n, delivered)) {
        case PipeResult::Data:
            return usb::DeviceAnswer::Done;
        case PipeResult::NoData:
            return usb::DeviceAnswer::Nak;
        case PipeResult::Gone:
            break;
    }
    RequestDisconnect();
    return usb::DeviceAnswer::Stall;
}

}  // namespace kemo::recorder
