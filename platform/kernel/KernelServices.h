// SPDX-License-Identifier: MIT
#pragma once

// The calls a driver module may make into the device stack. The stack hands this table to
// the module's entry point, so a driver links against nothing of the program that loads it.

#include <cstddef>
#include <cstdint>

#include "DeviceObject.h"
#include "Irp.h"
#include "NtStatus.h"
#include "platform/Guid.h"

namespace kernel {

using EventHandle = struct KernelEvent*;

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

struct KernelServices {
    // Devices.
    NTSTATUS(*createDevice)
    (DriverObject* driver, std::uint32_t extensionSize, std::uint32_t deviceType,
     std::uint32_t characteristics, bool exclusive, DeviceObject** device);
    void (*deleteDevice)(DeviceObject* device);
    DeviceObject* (*attachDeviceToDeviceStack)(DeviceObject* source, DeviceObject* target);
    void (*detachDevice)(DeviceObject* lowerDevice);

    // Device interfaces, named by the symbolic link the stack returns.
    NTSTATUS(*registerDeviceInterface)
    (DeviceObject* physicalDevice, const platform::Guid* interfaceClass, char* symbolicLink,
     std::size_t symbolicLinkSize);
    NTSTATUS (*setDeviceInterfaceState)(const char* symbolicLink, bool enable);
    // A named value in the device's parameters, readable by tools and tests.
    NTSTATUS(*writeDeviceParameter)
    (DeviceObject* physicalDevice, const char* name, const char* value);

    // Requests.
    Irp* (*allocateIrp)(int stackSize);
    void (*freeIrp)(Irp* irp);
    NTSTATUS (*callDriver)(DeviceObject* device, Irp* irp);
    void (*completeRequest)(Irp* irp);
    // Marks the request cancelled and runs its cancel routine; false when it had none.
    bool (*cancelIrp)(Irp* irp);

    // Power.
    void (*setPowerState)(DeviceObject* device, DevicePowerState state);
    void (*startNextPowerIrp)(Irp* irp);
    NTSTATUS (*callPowerDriver)(DeviceObject* device, Irp* irp);

    // Non-paged memory.
    void* (*allocatePool)(std::size_t bytes);
    void (*freePool)(void* memory);

    // Events for synchronous waits; waiting lets the bus below make progress.
    EventHandle (*createEvent)();
    void (*destroyEvent)(EventHandle event);
    void (*setEvent)(EventHandle event);
    void (*resetEvent)(EventHandle event);
    // STATUS_SUCCESS when signalled, STATUS_IO_TIMEOUT after timeoutMs (kWaitForever: never).
    NTSTATUS (*waitForEvent)(EventHandle event, std::uint32_t timeoutMs);
};

// What a driver module exports under kDriverEntrySymbol (extern "C"): the
// stack calls it once with the driver object and the service table.
using DriverEntryPoint = NTSTATUS (*)(DriverObject* driver, const KernelServices* services,
                                      const char* registryPath);
inline constexpr const char* kDriverEntrySymbol = "DriverEntry";

// Helpers a driver uses on its own requests (no stack involvement).
inline IoStackLocation* CurrentStackLocation(Irp* irp) {
    return &irp->stack[irp->currentLocation];
}
inline IoStackLocation* NextStackLocation(Irp* irp) {
    return &irp->stack[irp->currentLocation - 1];
}
inline void CopyCurrentStackLocationToNext(Irp* irp) {
    IoStackLocation* next = NextStackLocation(irp);
    *next = *CurrentStackLocation(irp);
    next->completion = nullptr;
    next->completionContext = nullptr;
}
inline void SkipCurrentStackLocation(Irp* irp) {
    ++irp->currentLocation;
}
inline void SetCompletionRoutine(Irp* irp, CompletionRoutine routine, void* context) {
    IoStackLocation* next = NextStackLocation(irp);
    next->completion = routine;
    next->completionContext = context;
}
inline void MarkIrpPending(Irp* irp) {
    irp->pendingReturned = true;
}

}  // namespace kernel
