// SPDX-License-Identifier: MIT
#include "KDriver.h"

#include <cstddef>

#include "KPnpDevice.h"

namespace framework {
namespace {

// Holds the module's single driver object and connects the kernel's callbacks to it. Enter fills
// the driver object's table, creates the driver and runs its DriverEntry; after that, requests go
// to the KPnpDevice found for their device object and new devices go to the driver. Unloading
// destroys the driver.
std::unique_ptr<KDriver> g_driver;

kernel::NTSTATUS RouteRequest(kernel::DeviceObject* device, kernel::Irp* irp) {
    KPnpDevice* pnp = DeviceOf(device);
    // With no KPnpDevice to complete the request, it is completed here through the driver's own
    // service table.
    if (pnp == nullptr) {
        irp->ioStatus.status = kernel::STATUS_NO_SUCH_DEVICE;
        irp->ioStatus.information = 0;
        device->driver->services->completeRequest(irp);
        return kernel::STATUS_NO_SUCH_DEVICE;
    }
    return pnp->Dispatch(irp);
}

kernel::NTSTATUS RouteAddDevice(kernel::DriverObject*, kernel::DeviceObject* physicalDevice) {
    return g_driver ? g_driver->AddDevice(physicalDevice) : kernel::STATUS_NO_SUCH_DEVICE;
}

void Unload(kernel::DriverObject*) {
    g_driver.reset();
}

}  // namespace

KDriver* KDriver::Instance() {
    return g_driver.get();
}

kernel::NTSTATUS KDriver::Enter(std::unique_ptr<KDriver> (*make)(), kernel::DriverObject* object,
                                const kernel::KernelServices* services, const char* registryPath) {
    object->services = services;
    object->majorFunction.fill(RouteRequest);
    object->addDevice = RouteAddDevice;
    object->driverUnload = Unload;
    g_driver = make();
    if (!g_driver) {
        return kernel::STATUS_INSUFFICIENT_RESOURCES;
    }
    // Set before DriverEntry, because Services() dereferences it; the driver's constructor runs
    // too early to use it.
    g_driver->m_object = object;
    object->driverContext = g_driver.get();
    const kernel::NTSTATUS status = g_driver->DriverEntry(registryPath);
    if (!kernel::NT_SUCCESS(status)) {
        g_driver.reset();
    }
    return status;
}

}  // namespace framework
