// SPDX-License-Identifier: MIT
#include "ImportFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ProfileStrings.h"

namespace kemo::import {
namespace {

namespace fs = std::filesystem;

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback.
fs::path BaseFolder(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return value;
    }
    return HomeFolder() / fallbackBelowHome;
}

fs::path ConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

// XDG_MUSIC_DIR="$HOME/Music" as user-dirs.dirs writes it: a quoted absolute path or one
// relative to $HOME, nothing else.
std::optional<fs::path> MusicFromUserDirs() {
    std::ifstream in(ConfigHome() / "user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_MUSIC_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kKey, 0) != 0) {
            continue;
        }
        const std::size_t end = line.find('"', kKey.size());
        if (end == std::string::npos) {
            return std::nullopt;
        }
        const std::string value = line.substr(kKey.size(), end - kKey.size());
        if (value.rfind("$HOME", 0) == 0) {
            const std::string rest = value.substr(5);
            if (rest.empty() || rest == "/") {
                // The desktop switched the folder off by pointing it at home.
                return std::nullopt;
            }
            return HomeFolder() / rest.substr(rest.front() == '/' ? 1 : 0);
        }
        if (!value.empty() && value.front() == '/') {
            return fs::path(value);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

fs::path KemoDataFolder() {
    return BaseFolder("XDG_DATA_HOME", ".local/share") / "kemo";
}

fs::path ImportRecordsFolder() {
    return KemoDataFolder() / "imports";
}

fs::path ImportSettingsFile() {
    return ConfigHome() / "kemo" / "import.ini";
}

fs::path MusicFolder() {
    return MusicFromUserDirs().value_or(HomeFolder() / "Music");
}

fs::path DefaultImportFolder() {
    if (const auto configured =
            platform::ReadProfileString(ImportSettingsFile().string(), "Import", "Folder");
        configured && !configured->empty()) {
        const fs::path folder(*configured);
        // A relative folder is read from home, wherever the program was started.
        return folder.is_absolute() ? folder : HomeFolder() / folder;
    }
    return MusicFolder() / "Recordings";
}

}  // namespace kemo::import
