// SPDX-License-Identifier: MIT
#pragma once

// Owning pointers for libusb's objects, so that each is released exactly once. libusb's
// types are only declared here; the deleters live in the .cpp next to the libusb include.

#include <memory>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;
struct libusb_transfer;

namespace usb {

struct ContextDeleter {
    void operator()(libusb_context* context) const;  // libusb_exit
};
struct DeviceDeleter {
    void operator()(libusb_device* device) const;  // libusb_unref_device
};
struct DeviceHandleDeleter {
    void operator()(libusb_device_handle* handle) const;  // libusb_close
};
struct TransferDeleter {
    void operator()(libusb_transfer* transfer) const;  // libusb_free_transfer
};
struct DeviceListDeleter {
    void operator()(libusb_device** list) const;  // libusb_free_device_list, unreferencing
};

using ContextPtr = std::unique_ptr<libusb_context, ContextDeleter>;
using DevicePtr = std::unique_ptr<libusb_device, DeviceDeleter>;
using DeviceHandlePtr = std::unique_ptr<libusb_device_handle, DeviceHandleDeleter>;
using TransferPtr = std::unique_ptr<libusb_transfer, TransferDeleter>;
using DeviceListPtr = std::unique_ptr<libusb_device*, DeviceListDeleter>;

// A new reference to device, released by the returned pointer.
DevicePtr RefDevice(libusb_device* device);

}  // namespace usb
