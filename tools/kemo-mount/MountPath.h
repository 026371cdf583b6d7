// SPDX-License-Identifier: MIT
#pragma once

// A path of the mount ("/C/VOICE/memo.wav") and the recorder's form of it ("C:\VOICE\memo.wav"
// in the wire code page). The root holds the two storage areas; everything below belongs to
// one of them.

#include <string>
#include <string_view>
#include <vector>

#include "link/LinkTypes.h"

namespace kemo::mount {

struct MountPath {
    bool root = false;
    DeviceArea area = DeviceArea::System;
    std::vector<std::string> names;  // UTF-8, as the mount shows them; empty for an area
    std::string wire;                // "C:\VOICE\memo.wav"; "C:\" for an area
    std::string parentWireFolder;    // the folder that holds the entry, ending in a backslash
    std::string wireName;            // the last name in the wire code page

    bool IsArea() const { return !root && names.empty(); }
    // The folder a listing of this path asks for, ending in a backslash.
    std::string WireFolder() const { return IsArea() ? wire : wire + '\\'; }
    const std::string& Name() const { return names.back(); }
};

// 0, -ENOENT for a path outside the two areas, -EILSEQ for a name the recorder's code page
// cannot hold, -ENAMETOOLONG for a path no request can carry.
int ParseMountPath(std::string_view path, MountPath& parsed);

// Whether a name may be given to a new entry: 0, -ENAMETOOLONG beyond 38 characters (the
// recorder would store it under a shorter name), -EINVAL for a name the recorder refuses
// (a character it does not store, a dot or space at the end).
int CheckNewName(const MountPath& path);

// Whether two wire folders name the same folder, as the recorder compares names.
bool SameWireFolder(std::string_view a, std::string_view b);

}  // namespace kemo::mount
