// SPDX-License-Identifier: MIT
#include "NameShortening.h"

#include "DeviceText.h"

namespace kemo {

std::size_t LastSeparator(std::string_view path) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(path[i]))) {
            ++i;  // a trail byte of 0x5C is part of the character, not a separator
        } else if (path[i] == '\\') {
            last = i;
        }
    }
    return last;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (!path.empty() && LastSeparator(path) == path.size() - 1) {
        path.remove_suffix(1);
    }
    return path;
}

std::string ShortenDeviceName(std::string_view path) {
    path = WithoutTrailingSeparators(path);
    const auto slash = LastSeparator(path);
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    const std::string_view name = path.substr(folder.size());

    const auto dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot != 0;
    const std::string_view base = hasExtension ? name.substr(0, dot) : name;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();

    // An extension of 38 bytes or more still leaves the base its first character.
    const std::size_t limit =
        extension.size() < kMaxDeviceNameChars ? kMaxDeviceNameChars - extension.size() : 1;
    std::size_t cut = base.size();
    std::size_t characters = 0;
    for (std::size_t i = 0; i < base.size();) {
        i += static_cast<unsigned char>(base[i]) >= 0x80 ? 2 : 1;
        if (++characters == limit) {
            cut = std::min(i, base.size());
            break;
        }
    }
    std::string result(folder);
    result.append(base.substr(0, cut));
    result.append(extension);
    return result;
}

}  // namespace kemo
