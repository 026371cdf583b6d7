// SPDX-License-Identifier: MIT
#pragma once

// The process's devices: the device stack with the installed drivers loaded, the simulated
// bus where emulated recorders plug in, and libusb for real ones. Made on first use, it lives
// until the process ends; the program makes it before its first request.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DeviceStack.h"
#include "platform/usb/SimulatedUsbBus.h"

namespace stack {

// Where the drivers' installation files are looked for, first match first: where the user
// says (KEMO_DRIVER_DIR), beside an installed program, or in the build tree it came from.
std::vector<std::filesystem::path> DriverFolders();

class DeviceRuntime {
public:
    static DeviceRuntime& Instance();

    DeviceStack& Stack() { return m_stack; }
    usb::SimulatedUsbBus& SimulatedBus() { return m_simulatedBus; }

    // Why the driver could not be loaded, or why real USB is unavailable; empty when fine.
    const std::string& DriverProblem() const { return m_driverProblem; }
    const std::string& UsbProblem() const { return m_usbProblem; }
    // Whether recorders plugged into this machine's USB ports are looked for at all.
    bool WatchesRealUsb() const { return m_libusb != nullptr; }
    // Why a recorder that is plugged in cannot be used (held by another program, no
    // permission), in words for the user; empty when there is none or it works.
    std::string RecorderProblem() const;

    ~DeviceRuntime();
    DeviceRuntime(const DeviceRuntime&) = delete;
    DeviceRuntime& operator=(const DeviceRuntime&) = delete;

private:
    DeviceRuntime();

    usb::SimulatedUsbBus m_simulatedBus;
    std::unique_ptr<usb::UsbHostBackend> m_libusb;
    DeviceStack m_stack;  // last: it goes first, while the buses are still there
    std::string m_driverProblem;
    std::string m_usbProblem;
};

}  // namespace stack
