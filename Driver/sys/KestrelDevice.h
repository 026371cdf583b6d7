// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/framework/KPnpDevice.h"
#include "platform/framework/KUsb.h"

// Device-control codes (unknown device type, buffered method, any access). The input is a
// vendor request block: [1] request, [2..3] value, [6..7] data length, [8..] data.
inline constexpr std::uint32_t IOCTL_KESTREL_VENDOR_IN = 0x222000;
inline constexpr std::uint32_t IOCTL_KESTREL_VENDOR_OUT = 0x222004;
// Resets the recorder's USB port (no input, no output): a recorder stuck in a transfer that
// its program abandoned returns to idle.
inline constexpr std::uint32_t IOCTL_KESTREL_RESET_PORT = 0x22200C;

// One attached recorder: its USB interface 0 in configuration 1 and the two bulk pipes that
// carry the program's reads and writes. Lives in its device object's extension.
class KestrelDevice : public framework::KPnpDevice {
public:
    KestrelDevice(kernel::DeviceObject* self, kernel::DeviceObject* physicalDevice,
                  std::uint32_t unit);
    ~KestrelDevice() override;

    kernel::NTSTATUS Create(kernel::Irp* irp) override;
    kernel::NTSTATUS Close(kernel::Irp* irp) override;
    kernel::NTSTATUS Read(kernel::Irp* irp) override;
    kernel::NTSTATUS Write(kernel::Irp* irp) override;
    kernel::NTSTATUS DeviceControl(kernel::Irp* irp) override;
    kernel::NTSTATUS CleanUp(kernel::Irp* irp) override;
    kernel::NTSTATUS SystemControl(kernel::Irp* irp) override;
    kernel::NTSTATUS OnStartDevice(kernel::Irp* irp) override;
    kernel::NTSTATUS OnStopDevice(kernel::Irp* irp) override;
    kernel::NTSTATUS OnRemoveDevice(kernel::Irp* irp) override;
    kernel::NTSTATUS DefaultPnp(kernel::Irp* irp) override;
    kernel::NTSTATUS DefaultPower(kernel::Irp* irp) override;

private:
    // One read or write in flight: its transfer and the device it belongs to.
    struct CompletionRecord {
        kernel::Urb* urb;
        KestrelDevice* device;
    };

    kernel::NTSTATUS Transfer(kernel::Irp* irp, framework::KUsbPipe& pipe, bool in);
    static kernel::NTSTATUS OnTransferComplete(kernel::DeviceObject* device, kernel::Irp* irp,
                                               void* context);

    std::uint32_t m_Unit = 0;              // the unit number given at creation
    framework::KUsbLowerDevice m_Lower;    // the USB device below
    framework::KUsbInterface m_Interface;  // interface 0, configuration 1, setting 0
    framework::KUsbPipe m_BulkIn;          // endpoint 0x81, 4096 bytes per transfer
    framework::KUsbPipe m_BulkOut;         // endpoint 0x01, 4096 bytes per transfer
};
