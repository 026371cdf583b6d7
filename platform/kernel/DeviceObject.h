// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "Irp.h"

namespace kernel {

struct DriverObject;

inline constexpr std::uint32_t FILE_DEVICE_UNKNOWN = 0x22;
inline constexpr std::uint32_t FILE_DEVICE_USB = 0x3F;
inline constexpr std::uint32_t DO_BUFFERED_IO = 0x00000004;
inline constexpr std::uint32_t DO_EXCLUSIVE = 0x00000008;
inline constexpr std::uint32_t DO_DIRECT_IO = 0x00000010;
inline constexpr std::uint32_t DO_DEVICE_INITIALIZING = 0x00000080;
inline constexpr std::uint32_t DO_POWER_PAGABLE = 0x00002000;

struct DeviceObject {
    DriverObject* driver = nullptr;
    std::uint32_t deviceType = FILE_DEVICE_UNKNOWN;
    std::uint32_t characteristics = 0;
    std::uint32_t flags = 0;
    int stackSize = 1;                       // locations a request for this device needs
    DeviceObject* attachedDevice = nullptr;  // the device layered on top of this one
    void* deviceExtension = nullptr;         // the driver's per-device data
    std::uint32_t extensionSize = 0;
    void* stackContext = nullptr;  // the device stack's own bookkeeping
};

using DriverDispatch = NTSTATUS (*)(DeviceObject* device, Irp* irp);
using AddDeviceRoutine = NTSTATUS (*)(DriverObject* driver, DeviceObject* physicalDevice);
using DriverUnloadRoutine = void (*)(DriverObject* driver);

struct DriverObject {
    std::array<DriverDispatch, kIrpMajorCount> majorFunction{};
    AddDeviceRoutine addDevice = nullptr;
    DriverUnloadRoutine driverUnload = nullptr;
    void* driverContext = nullptr;  // the driver's own object
    const struct KernelServices* services = nullptr;
};

}  // namespace kernel
