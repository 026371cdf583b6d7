// SPDX-License-Identifier: MIT
#pragma once

// The driver framework: the base classes a USB function driver derives from. It supplies the
// module's entry point, routes every request to the device object's KPnpDevice, and carries
// the standard Plug and Play and power handling. A driver module links it statically and
// reaches the device stack only through the service table it is given.

#include <memory>

#include "platform/kernel/KernelServices.h"

namespace framework {

class KDriver {
public:
    KDriver() = default;
    virtual ~KDriver() = default;
    KDriver(const KDriver&) = delete;
    KDriver& operator=(const KDriver&) = delete;

    virtual kernel::NTSTATUS DriverEntry(const char* registryPath) = 0;
    virtual kernel::NTSTATUS AddDevice(kernel::DeviceObject* physicalDevice) = 0;

    kernel::DriverObject* Object() const { return m_object; }
    const kernel::KernelServices& Services() const { return *m_object->services; }

    // The module's one driver object.
    static KDriver* Instance();

    // Called by the entry point the module declares with KEMO_DECLARE_DRIVER_CLASS.
    static kernel::NTSTATUS Enter(std::unique_ptr<KDriver> (*make)(), kernel::DriverObject* object,
                                  const kernel::KernelServices* services, const char* registryPath);

private:
    kernel::DriverObject* m_object = nullptr;
};

}  // namespace framework

// Declares the module's entry point for driver class C (default-constructible).
#define KEMO_DECLARE_DRIVER_CLASS(C)                                                               \
    extern "C" __attribute__((visibility("default"))) kernel::NTSTATUS DriverEntry(                \
        kernel::DriverObject* object, const kernel::KernelServices* services,                      \
        const char* registryPath) {                                                                \
        return framework::KDriver::Enter(                                                          \
            []() -> std::unique_ptr<framework::KDriver> { return std::make_unique<C>(); }, object, \
            services, registryPath);                                                               \
    }
