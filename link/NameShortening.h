// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kemo {

// Longest device name, in characters, extension included.
inline constexpr std::size_t kMaxDeviceNameChars = 38;

// Cuts the last component of a device path (code-page bytes) to 38 characters, keeping the
// extension and never splitting a two-byte character; trailing backslashes are dropped.
std::string ShortenDeviceName(std::string_view path);

}  // namespace kemo
