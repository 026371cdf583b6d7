// SPDX-License-Identifier: MIT
#pragma once

// The device stack: the kernel's role for USB function drivers, inside the program's process.
// It loads driver modules by their installation files, builds a physical device object for
// every USB device a host backend reports, layers the matching driver on top, runs Plug and
// Play (start, stop, remove, surprise removal) and power, and offers the device interfaces the
// drivers register to the user-mode calls of platform/DeviceInterfaces.h.
//
// Everything runs on one thread: the caller's. Waits pump the host backends, so transfers and
// hotplug events make progress while a caller waits. One stack per process at a time.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/KernelServices.h"
#include "platform/usb/UsbDevice.h"

namespace stack {

struct DeviceNodeInfo {
    std::string location;
    std::string hardwareId;
    bool hasDriver = false;
    bool started = false;
    kernel::NTSTATUS startStatus = kernel::STATUS_SUCCESS;
    std::map<std::string, std::string> parameters;  // written by the device's driver
    std::string problem;                            // the host backend's words for its last failure
};

class DeviceStack {
public:
    DeviceStack();
    ~DeviceStack();
    DeviceStack(const DeviceStack&) = delete;
    DeviceStack& operator=(const DeviceStack&) = delete;

    // Loads the driver an installation file describes and runs its entry point.
    bool LoadDriver(const std::filesystem::path& installationFile, std::string& whyNot);
    // Vendor and product ids of every loaded driver's installation file.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> BoundUsbIds() const;

    // Not owned; must outlive the stack. Its present devices arrive at once.
    void AddBackend(usb::UsbHostBackend& backend);
    // Lets the backends deliver transfers and hotplug events.
    void Service(std::uint32_t waitMs = 0);

    std::vector<DeviceNodeInfo> Devices() const;
    // Plug and Play by location, as the system would run it.
    kernel::NTSTATUS StopDevice(const std::string& location);
    kernel::NTSTATUS StartDevice(const std::string& location);

    const kernel::KernelServices& Services() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace stack
