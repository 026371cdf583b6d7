// SPDX-License-Identifier: MIT
#pragma once

// Building request payloads: 32-bit words and NUL-terminated device strings, back to back.
// Internal to the link.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kemo {

// A path or label with its fixed words travels in at most this many bytes; a rename's two
// names in at most kRenameRequestLimit.
inline constexpr std::size_t kPathRequestLimit = 512;
inline constexpr std::size_t kRenameRequestLimit = 1024;

void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t word);
void AppendString(std::vector<std::uint8_t>& out, std::string_view text);

}  // namespace kemo
