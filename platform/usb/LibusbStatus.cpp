// SPDX-License-Identifier: MIT
#include "LibusbStatus.h"

#include <libusb.h>

namespace usb {

// Translates libusb's result codes into the stack's statuses and into text for the user. Transfer
// statuses and call errors are separate enumerations with different numbers for the same
// condition, so a code must go to the function for its own kind.
TransferStatus StatusFromTransferResult(int libusbTransferStatus) {
    switch (libusbTransferStatus) {
        case LIBUSB_TRANSFER_COMPLETED:
            return TransferStatus::Completed;
        case LIBUSB_TRANSFER_STALL:
            return TransferStatus::Stalled;
        case LIBUSB_TRANSFER_CANCELLED:
            return TransferStatus::Cancelled;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return TransferStatus::NoDevice;
        // Timeouts and overflows end here, as does a short read that was submitted with short
        // transfers disallowed.
        default:
            return TransferStatus::Error;
    }
}

TransferStatus StatusFromError(int libusbError) {
    switch (libusbError) {
        case LIBUSB_SUCCESS:
            return TransferStatus::Completed;
        // A synchronous call reports a stalled endpoint as a pipe error.
        case LIBUSB_ERROR_PIPE:
            return TransferStatus::Stalled;
        case LIBUSB_ERROR_NO_DEVICE:
            return TransferStatus::NoDevice;
        // Busy and access errors are not told apart here; only DescribeFailure does that.
        default:
            return TransferStatus::Error;
    }
}

std::string DescribeFailure(std::string_view action, int libusbError) {
    switch (libusbError) {
        case LIBUSB_ERROR_BUSY:
            return kRecorderInUseText;
        case LIBUSB_ERROR_ACCESS:
            return "no permission to open the recorder: install the udev rule";
        case LIBUSB_ERROR_NO_DEVICE:
            return "the recorder was disconnected";
        default:
            return std::string(action) + ": " + libusb_strerror(libusbError);
    }
}

}  // namespace usb
