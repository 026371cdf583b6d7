// SPDX-License-Identifier: MIT
#include "PcNames.h"

#include "link/DeviceText.h"

namespace kemo::import {

// Turns recorder names into PC names, checks whether a name can be used as a single path
// component, and builds numbered variants for names already taken. The functions share no state.
std::string PcNameOf(std::string_view deviceName, int codePage) {
    return EscapedBytesAsHex(FromDeviceName(deviceName, codePage));
}

bool IsPcSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') {
            return false;
        }
    }
    return true;
}

std::string NumberedName(std::string_view name, int number) {
    const std::size_t dot = name.rfind('.');
    // "a.b.wav" with 2 gives "a.b (2).wav"; ".cfg" gives ".cfg (2)".
    const std::size_t cut = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    std::string numbered(name.substr(0, cut));
    numbered += " (" + std::to_string(number) + ")";
    numbered += name.substr(cut);
    return numbered;
}

}  // namespace kemo::import
