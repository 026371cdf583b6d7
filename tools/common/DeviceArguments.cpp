// SPDX-License-Identifier: MIT
#include "DeviceArguments.h"

namespace kemo::tools {

// Checks device areas, paths and names by their characters alone, without asking a device.
std::optional<DeviceArea> ParseArea(std::string_view text) {
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    // "d:\" passes both checks and gives SdCard; "C\" fails here, its second character being no
    // colon.
    if (text.size() >= 2 && text[1] != ':') {
        return std::nullopt;
    }
    if (text.size() == 3 && text[2] != '\\') {
        return std::nullopt;
    }
    switch (text[0]) {
        case 'C':
        case 'c':
            return DeviceArea::System;
        case 'D':
        case 'd':
            return DeviceArea::SdCard;
        default:
            return std::nullopt;
    }
}

bool EndsWithSeparator(std::string_view utf8Path) {
    return !utf8Path.empty() && utf8Path.back() == '\\';
}

bool IsBareName(std::string_view utf8Name) {
    if (utf8Name.empty() || utf8Name == "." || utf8Name == "..") {
        return false;
    }
    for (const char c : utf8Name) {
        // Where char is signed, a byte such as 0xC3 would be negative, fall below 0x20 and get
        // names with accented letters refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == '\\' || byte == '/' || byte == ':') {
            return false;
        }
    }
    return true;
}

}  // namespace kemo::tools
