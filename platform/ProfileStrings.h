// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Longest value a lookup returns, in bytes; a longer one is cut at a character boundary.
inline constexpr std::size_t kProfileValueLimit = 259;

// Reads one value from an INI file, the file read afresh on every call. Section and key names
// match without regard to ASCII case and surrounding blanks; the value is the rest of the line
// after '=' exactly as written (a trailing CR dropped). Empty when the file, section or key is
// missing.
std::optional<std::string> ReadProfileString(const std::string& filePath, std::string_view section,
                                             std::string_view key);

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace platform
