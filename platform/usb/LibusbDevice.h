// SPDX-License-Identifier: MIT
#pragma once

// A recorder on a real USB port, reached through libusb. The device is opened on first use,
// so merely seeing a recorder needs no permission on it. Use it from the stack's thread only:
// bulk completions are delivered there, from the backend's Service.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/usb/LibusbHandles.h"
#include "platform/usb/UsbDevice.h"

namespace usb {

class LibusbSession;

class LibusbDevice final : public UsbDevice {
public:
    LibusbDevice(std::shared_ptr<LibusbSession> session, DevicePtr device, std::uint16_t vendorId,
                 std::uint16_t productId, std::string location);
    // Cancels the transfers still in flight and waits for libusb to finish them before the
    // device is closed; their completions are delivered by the backend's next Service.
    ~LibusbDevice() override;
    LibusbDevice(const LibusbDevice&) = delete;
    LibusbDevice& operator=(const LibusbDevice&) = delete;

    std::string HardwareId() const override;
    std::string Location() const override { return location_; }

    TransferStatus GetDescriptor(std::uint8_t type, std::uint8_t index, std::uint8_t* buffer,
                                 std::size_t length, std::size_t& transferred) override;
    // Non-zero: selects that configuration if another is active and claims interface 0,
    // detaching a kernel driver bound to it. Zero: releases interface 0.
    TransferStatus SetConfiguration(std::uint8_t value) override;
    TransferStatus ControlTransfer(const SetupPacket& setup, std::uint8_t* data,
                                   std::size_t& transferred) override;

    // Without shortTransferOk, an IN transfer that ends short completes with Error.
    std::uint64_t SubmitBulk(std::shared_ptr<BulkTransfer> transfer) override;
    void CancelBulk(std::uint64_t id) override;
    TransferStatus ResetPort() override;

    // Why the most recent failure happened, in words for the user ("the recorder is in use by
    // another program"); empty while nothing has failed.
    std::string LastError() const override { return lastError_; }

private:
    struct InFlight;

    // libusb's completion callback for bulk transfers.
    static void TransferDone(libusb_transfer* transfer);

    TransferStatus Open();
    TransferStatus Fail(std::string_view action, int libusbError);
    TransferStatus ReleaseInterface();
    void Finish(InFlight& flight);
    void CancelAndWaitForTransfers();

    std::shared_ptr<LibusbSession> session_;
    DevicePtr device_;
    std::uint16_t vendorId_;
    std::uint16_t productId_;
    std::string location_;
    DeviceHandlePtr handle_;
    bool interfaceClaimed_ = false;
    std::uint64_t nextTransferId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<InFlight>> inFlight_;
    std::string lastError_;
};

}  // namespace usb
