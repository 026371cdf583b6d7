// SPDX-License-Identifier: MIT
#include "DeviceRuntime.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/usb/LibusbBackend.h"

namespace stack {
namespace {

namespace fs = std::filesystem;

// Builds the process's one device stack the first time Instance is called. The constructor tries
// kestrel.inf in each folder from DriverFolders until one loads, then adds the simulated bus and,
// unless KEMO_NO_USB is set, libusb. Drivers come before buses because the stack matches a device
// to a driver only when it arrives. Failures are kept as text for callers to show.
fs::path ExecutableFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

}  // namespace

std::vector<fs::path> DriverFolders() {
    std::vector<fs::path> folders;
    // An empty value counts as unset; it would otherwise add an empty path, which is searched
    // relative to the working directory.
    if (const char* dir = std::getenv("KEMO_DRIVER_DIR"); dir != nullptr && *dir != '\0') {
        folders.emplace_back(dir);
    }
    const fs::path exe = ExecutableFolder();
    if (!exe.empty()) {
        folders.push_back(exe / ".." / "lib" / "kemo" / "drivers");
        folders.push_back(exe / "drivers");
    }
#ifdef KEMO_BUILD_DRIVER_DIR
    folders.emplace_back(KEMO_BUILD_DRIVER_DIR);
#endif
    return folders;
}

DeviceRuntime& DeviceRuntime::Instance() {
    static DeviceRuntime runtime;
    return runtime;
}

DeviceRuntime::DeviceRuntime() {
    bool loaded = false;
    for (const fs::path& folder : DriverFolders()) {
        std::error_code error;
        const fs::path inf = folder / "kestrel.inf";
        if (!fs::exists(inf, error)) {
            continue;
        }
        std::string whyNot;
        if (m_stack.LoadDriver(inf, whyNot)) {
            loaded = true;
            break;
        }
        m_driverProblem = whyNot;
    }
    if (!loaded && m_driverProblem.empty()) {
        m_driverProblem = "the recorder's driver (kestrel.inf) is not installed";
    }
    m_stack.AddBackend(m_simulatedBus);
    if (const char* off = std::getenv("KEMO_NO_USB"); off == nullptr || *off == '\0') {
        std::string whyNot;
        // Needs the drivers loaded first, since BoundUsbIds collects the ids from their
        // installation files.
        m_libusb = usb::LibusbBackend::Create(m_stack.BoundUsbIds(), whyNot);
        if (m_libusb) {
            m_stack.AddBackend(*m_libusb);
        } else {
            m_usbProblem = whyNot;
        }
    }
}

DeviceRuntime::~DeviceRuntime() = default;

std::string DeviceRuntime::RecorderProblem() const {
    for (const DeviceNodeInfo& device : m_stack.Devices()) {
        // A device without a driver is skipped, as no recorder driver claimed it.
        if (device.hasDriver && !device.started && !device.problem.empty()) {
            return device.problem;
        }
    }
    return {};
}

}  // namespace stack
