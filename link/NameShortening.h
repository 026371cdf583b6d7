// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kemo {

// Longest device name, in characters, extension included.
inline constexpr std::size_t kMaxDeviceNameChars = 38;

// Where the last backslash that separates components is, or npos; two-byte characters of the
// wire code page are stepped over whole.
std::size_t LastSeparator(std::string_view path);
// The path without the separators at its end.
std::string_view WithoutTrailingSeparators(std::string_view path);

// Cuts the last component of a device path (code-page bytes) to 38 characters, keeping the
// extension and never splitting a two-byte character; trailing backslashes are dropped.
std::string ShortenDeviceName(std::string_view path);

}  // namespace kemo
