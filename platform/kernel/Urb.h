// SPDX-License-Identifier: MIT
#pragma once

// USB request blocks: what a USB client driver asks of the bus driver below it.

#include <array>
#include <cstdint>

#include "NtStatus.h"

namespace kernel {

enum class UrbFunction : std::uint16_t {
    SelectConfiguration = 0x0000,
    BulkOrInterruptTransfer = 0x0009,
    GetDescriptorFromDevice = 0x000B,
    VendorDevice = 0x0017,
    VendorInterface = 0x0018,
    VendorEndpoint = 0x0019,
};

inline constexpr std::uint32_t USBD_TRANSFER_DIRECTION_IN = 0x1;
inline constexpr std::uint32_t USBD_SHORT_TRANSFER_OK = 0x2;

using UsbdStatus = std::uint32_t;
inline constexpr UsbdStatus USBD_STATUS_SUCCESS = 0;
inline constexpr UsbdStatus USBD_STATUS_STALL_PID = 0xC0000004;
inline constexpr UsbdStatus USBD_STATUS_DEV_NOT_RESPONDING = 0xC0000005;
inline constexpr UsbdStatus USBD_STATUS_CANCELED = 0xC0010000;
inline constexpr UsbdStatus USBD_STATUS_DEVICE_GONE = 0xC0007000;
inline constexpr UsbdStatus USBD_STATUS_INVALID_PARAMETER = 0x80000300;

using PipeHandle = std::uintptr_t;

enum class UsbPipeType : std::uint8_t { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };

struct UsbPipeInformation {
    std::uint16_t maximumPacketSize = 0;
    std::uint8_t endpointAddress = 0;
    UsbPipeType pipeType = UsbPipeType::Bulk;
    PipeHandle pipeHandle = 0;
    std::uint32_t maximumTransferSize = 0;  // as the client asked on selection
};

inline constexpr std::size_t kMaxPipesPerInterface = 16;

struct UsbInterfaceInformation {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t numberOfPipes = 0;
    std::uint32_t maximumTransferSize = 0;  // asked for every pipe by the client
    std::array<UsbPipeInformation, kMaxPipesPerInterface> pipes{};
};

struct Urb {
    UrbFunction function = UrbFunction::BulkOrInterruptTransfer;
    UsbdStatus status = USBD_STATUS_SUCCESS;

    // SelectConfiguration: the configuration descriptor to select (null: unconfigure) and how
    // many of its bytes are there, the interface wanted; the bus fills the pipes. The
    // descriptor's own total length is the device's word and is believed only up to that.
    const std::uint8_t* configurationDescriptor = nullptr;
    std::uint32_t configurationDescriptorLength = 0;
    UsbInterfaceInformation interface;

    // BulkOrInterruptTransfer.
    PipeHandle pipeHandle = 0;
    std::uint32_t transferFlags = 0;
    std::uint8_t* transferBuffer = nullptr;
    std::uint32_t transferBufferLength = 0;  // in: asked for; out: moved

    // GetDescriptorFromDevice.
    std::uint8_t descriptorType = 0;
    std::uint8_t descriptorIndex = 0;

    // Vendor requests.
    std::uint8_t requestTypeReservedBits = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};

}  // namespace kernel
