// SPDX-License-Identifier: MIT
#pragma once

// The descriptors the recorder shows the host: one configuration (value 1) with interface 0
// and its two bulk endpoints, 0x81 IN and 0x01 OUT, at high speed.

#include <cstdint>
#include <string>
#include <vector>

namespace kemo::rig {

struct RecorderDescriptors {
    std::vector<std::uint8_t> device;         // 18 bytes
    std::vector<std::uint8_t> configuration;  // with its interface and endpoints

    // Device descriptor then configuration, the layout of sysfs's "descriptors" file.
    std::vector<std::uint8_t> Concatenated() const;
};

RecorderDescriptors MakeRecorderDescriptors(std::uint16_t vendorId, std::uint16_t productId);

inline constexpr std::uint8_t kConfigurationValue = 1;
inline constexpr std::uint8_t kInterfaceNumber = 0;
inline constexpr std::uint8_t kBulkIn = 0x81;
inline constexpr std::uint8_t kBulkOut = 0x01;

// Lower-case hex, two digits a byte.
std::string HexOf(const std::vector<std::uint8_t>& bytes);

}  // namespace kemo::rig
