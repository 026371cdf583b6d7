// SPDX-License-Identifier: MIT
#include "LibusbDevice.h"

#include <libusb.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/DebugLog.h"
#include "platform/DeviceInterfaces.h"
#include "platform/usb/HardwareIds.h"
#include "platform/usb/LibusbSession.h"
#include "platform/usb/LibusbStatus.h"

namespace usb {
namespace {

constexpr unsigned kControlTimeoutMs = 1000;
// The caller cancels a read it gives up on. A write that the recorder stops taking ends by
// itself as well, at the platform's bound, so that no stalled device holds a write forever.
constexpr unsigned kNoTimeout = 0;
constexpr unsigned kWriteTimeoutMs = platform::kWriteBoundMs;
constexpr int kInterface = 0;
constexpr std::size_t kMaxControlLength = 0xFFFF;  // wLength is 16 bits

// How long a closing device waits for libusb to finish cancelled transfers: cancelling
// normally completes within one round; the cap only matters if libusb's event handling fails.
constexpr std::uint32_t kCloseWaitRoundMs = 100;
constexpr int kCloseWaitRounds = 50;

}  // namespace

struct LibusbDevice::InFlight {
    LibusbDevice* owner = nullptr;  // null once the device gave up waiting for it
    std::uint64_t id = 0;
    std::shared_ptr<BulkTransfer> request;
    TransferPtr transfer;
    bool cancelling = false;
};

LibusbDevice::LibusbDevice(std::shared_ptr<LibusbSession> session, DevicePtr device,
                           std::uint16_t vendorId, std::uint16_t productId, std::string location)
    : session_(std::move(session)),
      device_(std::move(device)),
      vendorId_(vendorId),
      productId_(productId),
      location_(std::move(location)) {}

LibusbDevice::~LibusbDevice() {
    CancelAndWaitForTransfers();
    if (handle_ && interfaceClaimed_) {
        // Hands the interface back, and with it any kernel driver that was detached.
        libusb_release_interface(handle_.get(), kInterface);
    }
    handle_.reset();
}

std::string LibusbDevice::HardwareId() const {
    return FormatHardwareId(vendorId_, productId_);
}

TransferStatus LibusbDevice::GetDescriptor(std::uint8_t type, std::uint8_t index,
                                           std::uint8_t* buffer, std::size_t length,
                                           std::size_t& transferred) {
    transferred = 0;
    if (!buffer && length > 0) {
        return TransferStatus::Error;
    }
    if (const TransferStatus opened = Open(); opened != TransferStatus::Completed) {
        return opened;
    }
    const int asked = static_cast<int>(std::min(length, kMaxControlLength));
    const int result = libusb_get_descriptor(handle_.get(), type, index, buffer, asked);
    if (result < 0) {
        return Fail("could not read a descriptor from the recorder", result);
    }
    transferred = static_cast<std::size_t>(result);
    return TransferStatus::Completed;
}

TransferStatus LibusbDevice::ResetPort() {
    if (!handle_) {
        return TransferStatus::Error;
    }
    // libusb claims the interfaces again afterwards; a device that comes back as another one
    // is found again by hotplug.
    if (const int result = libusb_reset_device(handle_.get()); result < 0) {
        return Fail("could not reset the recorder's port", result);
    }
    return TransferStatus::Completed;
}

TransferStatus LibusbDevice::SetConfiguration(std::uint8_t value) {
    if (value == 0) {
        return ReleaseInterface();
    }
    if (const TransferStatus opened = Open(); opened != TransferStatus::Completed) {
        return opened;
    }
    int active = 0;
    int result = libusb_get_configuration(handle_.get(), &active);
    if (result < 0) {
        return Fail("could not read the recorder's configuration", result);
    }
    if (active != value) {
        // A claimed interface belongs to the old configuration and would block the switch.
        if (const TransferStatus released = ReleaseInterface();
            released != TransferStatus::Completed) {
            return released;
        }
        result = libusb_set_configuration(handle_.get(), value);
        if (result < 0) {
            return Fail("could not configure the recorder", result);
        }
    }
    if (interfaceClaimed_) {
        return TransferStatus::Completed;
    }
    // Where detaching is not supported there is no kernel driver to detach, so the result is
    // left to the claim.
    libusb_set_auto_detach_kernel_driver(handle_.get(), 1);
    result = libusb_claim_interface(handle_.get(), kInterface);
    if (result < 0) {
        return Fail("could not claim the recorder's interface", result);
    }
    interfaceClaimed_ = true;
    return TransferStatus::Completed;
}

TransferStatus LibusbDevice::ControlTransfer(const SetupPacket& setup, std::uint8_t* data,
                                             std::size_t& transferred) {
    transferred = 0;
    if (!data && setup.length > 0) {
        return TransferStatus::Error;
    }
    if (const TransferStatus opened = Open(); opened != TransferStatus::Completed) {
        return opened;
    }
    const int result =
        libusb_control_transfer(handle_.get(), setup.requestType, setup.request, setup.value,
                                setup.index, data, setup.length, kControlTimeoutMs);
    if (result < 0) {
        return Fail("a control request to the recorder failed", result);
    }
    transferred = static_cast<std::size_t>(result);
    return TransferStatus::Completed;
}

std::uint64_t LibusbDevice::SubmitBulk(std::shared_ptr<BulkTransfer> transfer) {
    if (!transfer) {
        return 0;
    }
    const std::uint64_t id = nextTransferId_++;
    // A transfer that cannot start still completes, from the next Service, like any other.
    const auto refuse = [&](TransferStatus status) {
        session_->Completions().Push(std::move(transfer), status, 0);
        return id;
    };
    if ((!transfer->buffer && transfer->length > 0) ||
        transfer->length > static_cast<std::size_t>(INT_MAX)) {
        return refuse(TransferStatus::Error);
    }
    if (const TransferStatus opened = Open(); opened != TransferStatus::Completed) {
        return refuse(opened);
    }
    TransferPtr raw(libusb_alloc_transfer(0));
    if (!raw) {
        lastError_ = "out of memory for a USB transfer";
        return refuse(TransferStatus::Error);
    }

    auto flight = std::make_unique<InFlight>();
    flight->owner = this;
    flight->id = id;
    flight->request = transfer;
    const bool in = (transfer->endpoint & LIBUSB_ENDPOINT_IN) != 0;
    libusb_fill_bulk_transfer(raw.get(), handle_.get(), transfer->endpoint, transfer->buffer,
                              static_cast<int>(transfer->length), &LibusbDevice::TransferDone,
                              flight.get(), in ? kNoTimeout : kWriteTimeoutMs);
    if (in && !transfer->shortTransferOk) {
        raw->flags = static_cast<std::uint8_t>(raw->flags | LIBUSB_TRANSFER_SHORT_NOT_OK);
    }
    flight->transfer = std::move(raw);
    libusb_transfer* const submitted = flight->transfer.get();
    inFlight_.emplace(id, std::move(flight));

    const int result = libusb_submit_transfer(submitted);
    if (result < 0) {
        inFlight_.erase(id);  // never started, so libusb holds no part of it
        return refuse(Fail("could not start a transfer to the recorder", result));
    }
    return id;
}

void LibusbDevice::CancelBulk(std::uint64_t id) {
    const auto it = inFlight_.find(id);
    if (it == inFlight_.end() || it->second->cancelling) {
        return;
    }
    // Even when libusb finds it already finishing, its completion is on the way.
    libusb_cancel_transfer(it->second->transfer.get());
    it->second->cancelling = true;
}

void LibusbDevice::TransferDone(libusb_transfer* transfer) {
    auto* flight = static_cast<InFlight*>(transfer->user_data);
    if (!flight->owner) {
        // Its device is gone; this was the last that libusb needed of it.
        const std::unique_ptr<InFlight> abandoned(flight);
        return;
    }
    flight->owner->Finish(*flight);
}

void LibusbDevice::Finish(InFlight& flight) {
    const libusb_transfer& done = *flight.transfer;
    const TransferStatus status = StatusFromTransferResult(done.status);
    const std::size_t moved =
        done.actual_length > 0 ? static_cast<std::size_t>(done.actual_length) : 0;
    session_->Completions().Push(std::move(flight.request), status, moved);
    // Freeing the libusb transfer from its own callback is allowed: libusb no longer uses it.
    inFlight_.erase(flight.id);
}

TransferStatus LibusbDevice::Open() {
    if (handle_) {
        return TransferStatus::Completed;
    }
    libusb_device_handle* raw = nullptr;
    const int result = libusb_open(device_.get(), &raw);
    if (result < 0) {
        return Fail("could not open the recorder", result);
    }
    handle_.reset(raw);
    return TransferStatus::Completed;
}

TransferStatus LibusbDevice::Fail(std::string_view action, int libusbError) {
    lastError_ = DescribeFailure(action, libusbError);
    platform::Log(platform::LogArea::Usb, location_ + ": " + lastError_);
    return StatusFromError(libusbError);
}

TransferStatus LibusbDevice::ReleaseInterface() {
    if (!interfaceClaimed_) {
        return TransferStatus::Completed;
    }
    interfaceClaimed_ = false;
    const int result = libusb_release_interface(handle_.get(), kInterface);
    // Once the recorder is unplugged there is nothing left to release.
    if (result < 0 && result != LIBUSB_ERROR_NO_DEVICE) {
        return Fail("could not release the recorder's interface", result);
    }
    return TransferStatus::Completed;
}

void LibusbDevice::CancelAndWaitForTransfers() {
    for (auto& [id, flight] : inFlight_) {
        if (!flight->cancelling) {
            libusb_cancel_transfer(flight->transfer.get());
            flight->cancelling = true;
        }
    }
    for (int round = 0; !inFlight_.empty() && round < kCloseWaitRounds; ++round) {
        session_->HandleEvents(kCloseWaitRoundMs);
    }
    if (inFlight_.empty()) {
        return;
    }
    // libusb still owns these transfers and may yet call back: they, and the handle they run
    // on, must outlive this object. Leaking them is the only safe end.
    for (auto& [id, flight] : inFlight_) {
        flight->owner = nullptr;
        static_cast<void>(flight.release());
    }
    inFlight_.clear();
    static_cast<void>(handle_.release());
    interfaceClaimed_ = false;
}

}  // namespace usb
