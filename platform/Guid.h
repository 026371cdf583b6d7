// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
};

// "{d13e0e98-6e25-4654-9d11-561bef9d28e4}" form, lower case.
std::string ToString(const Guid& guid);

// The interface class under which the recorder's driver offers its device.
inline constexpr Guid kKemoInterfaceClass{
    0xD13E0E98, 0x6E25, 0x4654, {0x9D, 0x11, 0x56, 0x1B, 0xEF, 0x9D, 0x28, 0xE4}};

}  // namespace platform
