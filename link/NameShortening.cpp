// SPDX-License-Identifier: MIT
#include "NameShortening.h"

namespace kemo {

std::string ShortenDeviceName(std::string_view path) {
    while (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('\\');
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
