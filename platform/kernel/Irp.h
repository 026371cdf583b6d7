// SPDX-License-Identifier: MIT
#pragma once

// I/O request packets: what the device stack hands to a driver and what it completes.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "NtStatus.h"

namespace kernel {

struct DeviceObject;
struct Irp;

enum class IrpMajor : std::uint8_t {
    Create = 0x00,
    Close = 0x02,
    Read = 0x03,
    Write = 0x04,
    DeviceControl = 0x0E,
    InternalDeviceControl = 0x0F,
    Cleanup = 0x12,
    Power = 0x16,
    SystemControl = 0x17,
    Pnp = 0x1B,
};
inline constexpr std::size_t kIrpMajorCount = 0x1C;

// Plug and Play minor functions.
inline constexpr std::uint8_t IRP_MN_START_DEVICE = 0x00;
inline constexpr std::uint8_t IRP_MN_QUERY_REMOVE_DEVICE = 0x01;
inline constexpr std::uint8_t IRP_MN_REMOVE_DEVICE = 0x02;
inline constexpr std::uint8_t IRP_MN_CANCEL_REMOVE_DEVICE = 0x03;
inline constexpr std::uint8_t IRP_MN_STOP_DEVICE = 0x04;
inline constexpr std::uint8_t IRP_MN_QUERY_STOP_DEVICE = 0x05;
inline constexpr std::uint8_t IRP_MN_CANCEL_STOP_DEVICE = 0x06;
inline constexpr std::uint8_t IRP_MN_SURPRISE_REMOVAL = 0x17;

// Power minor functions.
inline constexpr std::uint8_t IRP_MN_SET_POWER = 0x02;
inline constexpr std::uint8_t IRP_MN_QUERY_POWER = 0x03;

enum class DevicePowerState : std::uint8_t { Unspecified = 0, D0 = 1, D1, D2, D3 };

// The internal control code through which a USB client driver submits a URB to the bus.
inline constexpr std::uint32_t IOCTL_INTERNAL_USB_SUBMIT_URB = 0x00220003;
inline constexpr std::uint32_t IOCTL_INTERNAL_USB_RESET_PORT = 0x00220007;

using CompletionRoutine = NTSTATUS (*)(DeviceObject* device, Irp* irp, void* context);
using CancelRoutine = void (*)(DeviceObject* device, Irp* irp);

struct IoStackLocation {
    IrpMajor major = IrpMajor::Create;
    std::uint8_t minor = 0;
    DeviceObject* device = nullptr;
    // Parameters, by major function.
    std::uint32_t length = 0;              // read, write
    std::uint32_t outputBufferLength = 0;  // device control
    std::uint32_t inputBufferLength = 0;
    std::uint32_t ioControlCode = 0;
    void* argument1 = nullptr;  // internal device control: the URB
    DevicePowerState powerState = DevicePowerState::Unspecified;
    // Set by the driver above for when the driver below completes.
    CompletionRoutine completion = nullptr;
    void* completionContext = nullptr;
};

inline constexpr std::size_t kMaxStackSize = 4;

struct IoStatusBlock {
    NTSTATUS status = STATUS_SUCCESS;
    std::uintptr_t information = 0;
};

struct Irp {
    IoStatusBlock ioStatus;
    // Direct I/O: the caller's own buffer stands for its memory descriptor list.
    std::uint8_t* mdlAddress = nullptr;
    std::size_t mdlLength = 0;
    // Buffered I/O: the system buffer (device control input).
    void* systemBuffer = nullptr;
    bool pendingReturned = false;
    std::atomic<bool> cancel{false};
    std::atomic<CancelRoutine> cancelRoutine{nullptr};
    // Locations run from the top (stackCount - 1) down to 0; currentLocation indexes the one
    // of the driver now handling the request.
    std::array<IoStackLocation, kMaxStackSize> stack{};
    int stackCount = 0;
    int currentLocation = 0;
    // Owned by the I/O manager: set once the request has completed all the way up.
    std::atomic<bool> completed{false};
    void* ownerContext = nullptr;
};

}  // namespace kernel
