// SPDX-License-Identifier: MIT
#pragma once

// Device paths as the host sends them ("C:\VOICE\A.WAV", "D:\", in the wire code page) and
// the rules every name from the host must pass before it may touch storage.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ResultCodes.h"
#include "WireText.h"

namespace kemo::recorder {

enum class Area : std::uint32_t {
    C = 0,  // built-in memory
    D = 1,  // SD card
};

inline constexpr std::size_t kMaxNameCharacters = 38;

struct DevicePath {
    Area area = Area::C;
    std::vector<std::string> names;  // UTF-8, each one checked by CheckEntryName

    bool IsRoot() const { return names.empty(); }
};

// Turns one wire name into its UTF-8 form, or refuses it (BadName): empty, "." or "..", a
// separator, a drive colon, a control byte, a character FAT does not hold, too long, or not
// convertible.
Result CheckEntryName(std::string_view wireName, WireText& text, std::string& utf8Name);

// Drive letter (either case), colon, then backslash-separated names; a trailing backslash is
// allowed. "C:" alone is the root.
Result ParseDevicePath(std::string_view wirePath, WireText& text, DevicePath& path);

// The same checks on a name found on disk, before it is offered to the host.
bool IsSafeDiskName(std::string_view utf8Name);

// Whether a new entry may take the name: FAT drops a trailing dot or space, so such a name
// would not be the one asked for.
bool IsCreatableName(std::string_view utf8Name);

}  // namespace kemo::recorder
