// SPDX-License-Identifier: MIT
#pragma once

// How a mounted recorder shows in the system's mount table: file system type "fuse.kemo", and
// as its source "kemo" for an attached recorder or the folder of an emulated one. The mount
// writes it; the program reads it to say where its recorder is.

#include <optional>
#include <string>

namespace platform {

inline constexpr char kRecorderMountSubtype[] = "kemo";

// The source of a mount of the recorder; emulatedRoot made absolute.
std::string RecorderMountSource(const std::optional<std::string>& emulatedRoot);

// Where a recorder of that source is mounted now (the first such mount), or nothing; nothing for
// an empty source.
std::optional<std::string> RecorderMountPoint(const std::string& source);

}  // namespace platform
