// SPDX-License-Identifier: MIT
#include "LibusbHandles.h"

#include <libusb.h>

namespace usb {

// Pairs each owning pointer type with the libusb call that gives its object back.
void ContextDeleter::operator()(libusb_context* context) const {
    libusb_exit(context);
}

void DeviceDeleter::operator()(libusb_device* device) const {
    libusb_unref_device(device);
}

void DeviceHandleDeleter::operator()(libusb_device_handle* handle) const {
    libusb_close(handle);
}

void TransferDeleter::operator()(libusb_transfer* transfer) const {
    libusb_free_transfer(transfer);
}

void DeviceListDeleter::operator()(libusb_device** list) const {
    // The 1 also drops the list's reference to each device; a device kept longer needs its own
    // from RefDevice.
    libusb_free_device_list(list, 1);
}

DevicePtr RefDevice(libusb_device* device) {
    return DevicePtr(libusb_ref_device(device));
}

}  // namespace usb
