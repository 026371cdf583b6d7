// SPDX-License-Identifier: MIT
#pragma once

// How libusb's results read to the stack (TransferStatus) and to a person (a reason). The
// libusb codes are passed as int so that this header needs no libusb include.

#include <string>
#include <string_view>

#include "platform/usb/UsbDevice.h"

namespace usb {

// A libusb_transfer_status from an asynchronous transfer's completion.
TransferStatus StatusFromTransferResult(int libusbTransferStatus);

// A negative libusb_error from a synchronous call.
TransferStatus StatusFromError(int libusbError);

// Why an operation failed, for the user: the cases a person can act on get their own words
// (another program holds the recorder, the udev rule is missing, it was unplugged); the rest
// name the action and libusb's description.
std::string DescribeFailure(std::string_view action, int libusbError);

}  // namespace usb
