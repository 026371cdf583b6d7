// SPDX-License-Identifier: MIT
#include "KestrelDriver.h"

#include <new>

#include "KestrelDevice.h"

using namespace kernel;

// Creates a device object for each device the system adds and builds a KestrelDevice inside its
// extension. DriverEntry resets the unit counter, and AddDevice advances it only after
// construction succeeds, so a failed attempt uses up no number. On failure AddDevice undoes its
// steps itself.
KEMO_DECLARE_DRIVER_CLASS(KestrelDriver)

NTSTATUS KestrelDriver::DriverEntry(const char* /*registryPath*/) {
    m_Unit = 0;
    return STATUS_SUCCESS;
}

NTSTATUS KestrelDriver::AddDevice(DeviceObject* physicalDevice) {
    DeviceObject* device = nullptr;
    const NTSTATUS created = Services().createDevice(Object(), sizeof(KestrelDevice),
                                                     FILE_DEVICE_UNKNOWN, 0, true, &device);
    if (!NT_SUCCESS(created) || device == nullptr) {
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    device->flags |= DO_DIRECT_IO | DO_POWER_PAGABLE;
    // The device lives in the object's extension and ends with it.
    auto* kestrel = new (device->deviceExtension) KestrelDevice(device, physicalDevice, m_Unit);
    const NTSTATUS status = kestrel->ConstructorStatus();
    if (!NT_SUCCESS(status)) {
        // Fetched before the destructor runs, because the detach below still needs it.
        DeviceObject* lower = kestrel->NextLowerDevice();
        // Placement new calls for an explicit destructor; the memory itself goes with the device
        // object, which is deleted last.
        kestrel->~KestrelDevice();
        if (lower != nullptr) {
            Services().detachDevice(lower);
        }
        Services().deleteDevice(device);
        return status;
    }
    ++m_Unit;
    kestrel->SetDevicePowerState(DevicePowerState::D0);
    return status;
}
