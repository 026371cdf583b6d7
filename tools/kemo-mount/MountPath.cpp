// SPDX-License-Identifier: MIT
#include "MountPath.h"

#include <cerrno>

#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/NameShortening.h"
#include "link/RefusedNames.h"
#include "tools/common/DeviceArguments.h"

namespace kemo::mount {
namespace {

// Folds only A to Z, whatever the locale, so the bytes of other characters pass through unchanged.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Turns "/D/a/b" into wire "D:\a\b" with parentWireFolder "D:\a\", while "/D" alone gives "D:\"
// and no names. On an error, parsed may be left partly filled.
int ParseMountPath(std::string_view path, MountPath& parsed) {
    parsed = MountPath{};
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        // Skips empty parts, so leading, doubled and trailing slashes make no difference.
        if (end > at) {
            parts.emplace_back(path.substr(at, end - at));
        }
        at = end + 1;
    }
    if (parts.empty()) {
        parsed.root = true;
        return 0;
    }
    if (parts[0] == "C") {
        parsed.area = DeviceArea::System;
    } else if (parts[0] == "D") {
        parsed.area = DeviceArea::SdCard;
    } else {
        return -ENOENT;
    }
    std::string folder = parts[0] + ":\\";
    parsed.wire = folder;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto wireName = ToDeviceText(parts[i]);
        if (!wireName) {
            return -EILSEQ;
        }
        // Must be taken before folder grows by this part; after the last round it holds the folder
        // around the final name.
        parsed.parentWireFolder = folder;
        parsed.wire = folder + *wireName;
        parsed.wireName = *wireName;
        parsed.names.push_back(parts[i]);
        folder = parsed.wire + '\\';
    }
    // Measured with the trailing backslash, one character more than wire itself.
    if (!LinkPathFits(folder)) {
        return -ENAMETOOLONG;
    }
    return 0;
}

int CheckNewName(const MountPath& path) {
    if (path.root || path.IsArea()) {
        return -EEXIST;
    }
    if (!tools::IsBareName(path.Name()) || IsNameRefusedByRecorder(path.Name())) {
        return -EINVAL;
    }
    // Counts the converted name, since the limit is in device characters, not in bytes of the
    // mount's name.
    if (DeviceCharacterCount(path.wireName) > kMaxDeviceNameChars) {
        return -ENAMETOOLONG;
    }
    return 0;
}

// A trailing backslash counts: "D:\A\" matches "d:\a\" but not "D:\A".
bool SameWireFolder(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace kemo::mount
