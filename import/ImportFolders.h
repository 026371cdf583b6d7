// SPDX-License-Identifier: MIT
#pragma once

// The desktop's folders an import uses, by the XDG base and user directory rules.

#include <filesystem>

namespace kemo::import {

// $XDG_DATA_HOME/kemo, else ~/.local/share/kemo: where the import records are kept.
std::filesystem::path KemoDataFolder();

// KemoDataFolder()/imports: one import record per recorder.
std::filesystem::path ImportRecordsFolder();

// $XDG_CONFIG_HOME/kemo/import.ini, else ~/.config/kemo/import.ini. Its [Import] Folder=
// names the folder imports go to when none is given.
std::filesystem::path ImportSettingsFile();

// The music folder of user-dirs.dirs (XDG_MUSIC_DIR), else ~/Music.
std::filesystem::path MusicFolder();

// The configured folder, else "Recordings" in the music folder.
std::filesystem::path DefaultImportFolder();

}  // namespace kemo::import
