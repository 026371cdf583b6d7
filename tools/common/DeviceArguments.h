// SPDX-License-Identifier: MIT
#pragma once

// Device paths and names as the user types them (UTF-8), before they become wire text.

#include <optional>
#include <string>
#include <string_view>

#include "link/LinkTypes.h"

namespace kemo::tools {

// "C", "C:" or "C:\" (either case) and the same for D.
std::optional<DeviceArea> ParseArea(std::string_view text);

// Whether a UTF-8 path ends in a separator. Asked on the UTF-8 side, where a backslash is
// always one; in a double-byte code page a trailing 0x5C can be a trail byte.
bool EndsWithSeparator(std::string_view utf8Path);

// One name inside a folder: not empty, not "." or "..", no separator, drive colon or control
// character. Checked on UTF-8, where every byte of a multi-byte character is >= 0x80.
bool IsBareName(std::string_view utf8Name);

}  // namespace kemo::tools
