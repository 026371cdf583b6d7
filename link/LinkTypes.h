// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kemo {

enum class DeviceArea : std::uint32_t {
    System = 0,  // "C:"
    SdCard = 1,  // "D:"
};

// The 64-byte device information block: two 16-bit versions and the firmware name.
struct DeviceInfo {
    std::array<std::uint8_t, 64> bytes{};

    std::uint16_t FirstVersion() const {
        return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
    std::uint16_t SecondVersion() const {
        return static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    }
    // The name as the device sent it (code-page bytes), never reading past the block.
    std::string FirmwareName() const;
};

// The 36-byte drive information block of one storage area.
struct DriveInfo {
    std::array<std::uint8_t, 36> bytes{};

    std::uint32_t TotalBytes() const { return Word(0); }
    std::uint32_t UsedBytes() const { return Word(4); }
    std::uint32_t FreeBytes() const { return Word(8); }

private:
    std::uint32_t Word(std::size_t at) const {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                          static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    }
};

using DeviceStateBlock = std::array<std::uint8_t, 32>;

// A consumer's listing buffer: room for the 16-byte prefix and 511 records. The link never
// stores more than Capacity bytes into it.
struct ListingBuffer {
    static constexpr std::size_t kCapacity = 71680;
    std::array<std::uint8_t, kCapacity> bytes{};
    std::size_t length = 0;  // listing bytes stored by the last successful receive
};

}  // namespace kemo
