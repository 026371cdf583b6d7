// SPDX-License-Identifier: MIT
#include "RefusedNames.h"

namespace kemo {

bool IsNameRefusedByRecorder(std::string_view utf8Name) {
    constexpr std::string_view kRefused = "\\/:*?\"<>|";
    for (const char c : utf8Name) {
        const auto byte = static_cast<unsigned char>(c);
        if (kRefused.find(c) != std::string_view::npos || byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return !utf8Name.empty() && (utf8Name.back() == '.' || utf8Name.back() == ' ');
}

}  // namespace kemo
