// SPDX-License-Identifier: MIT
#include "RecorderMounts.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform {
namespace {

// The mount table writes space, tab, newline and backslash as \ and three octal digits.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash, and a first digit of at most 3 keeps the
        // value within one byte: \377 is 255.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            text.push_back(static_cast<char>(value));
            // Skips the digits; the loop's own increment steps past the backslash.
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

}  // namespace

std::string RecorderMountSource(const std::optional<std::string>& emulatedRoot) {
    if (!emulatedRoot) {
        return kRecorderMountSubtype;
    }
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist, and resolves links in the part
    // that does, so different spellings of one folder compare equal in RecorderMountPoint.
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(*emulatedRoot, error);
    return error ? *emulatedRoot : absolute.string();
}

std::optional<std::string> RecorderMountPoint(const std::string& source) {
    if (source.empty()) {
        return std::nullopt;  // no recorder that could be mounted
    }
    std::ifstream table("/proc/self/mounts");
    const std::string type = std::string("fuse.") + kRecorderMountSubtype;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        std::string fileSystem;
        // Fields are split before unescaping, since an escaped space keeps a path in one piece
        // until then.
        if (fields >> device >> mountPoint >> fileSystem && fileSystem == type &&
            Unescaped(device) == source) {
            return Unescaped(mountPoint);
        }
    }
    return std::nullopt;
}

}  // namespace platform
