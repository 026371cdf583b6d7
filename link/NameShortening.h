// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "DeviceText.h"

namespace kemo {

// Longest device name, in characters, extension included.
inline constexpr std::size_t kMaxDeviceNameChars = 38;

// Where the last backslash that separates components is, or npos; two-byte characters of the
// code page are stepped over whole.
std::size_t LastSeparator(std::string_view path, int codePage = WireCodePage());
// The path without the separators at its end.
std::string_view WithoutTrailingSeparators(std::string_view path, int codePage = WireCodePage());

// Characters of a device name (code-page bytes) as the recorder counts them: a lead byte of
// the code page and the byte after it are one character, every other byte is one.
std::size_t DeviceCharacterCount(std::string_view name, int codePage = WireCodePage());

// Cuts the last component of a device path (code-page bytes) to 38 characters, keeping the
// extension and never splitting a two-byte character; trailing backslashes are dropped.
std::string ShortenDeviceName(std::string_view path, int codePage = WireCodePage());

// Cuts every component of a device path by the same rule; separators, a trailing one
// included, stay where they are. Requests send paths in this form, so a folder made under
// a long name is the folder later requests under that name reach.
std::string ShortenDevicePath(std::string_view path, int codePage = WireCodePage());

}  // namespace kemo
