// SPDX-License-Identifier: MIT
#pragma once

// Removing the user's files without surprises: links are removed, never followed, and a folder
// removal never crosses into another mounted file system (as `rm --one-file-system`). Paths
// are the file system's bytes. No UI here: the callers choose the message.

#include <string>

namespace kemo::app {

enum class RemovalStatus {
    Removed,
    Stuck,            // an entry could not be removed; what was removed before it is gone
    OtherFileSystem,  // a mount lies at or below the folder; nothing was removed
};

struct RemovalResult {
    RemovalStatus status = RemovalStatus::Removed;
    std::string where;  // the entry that stopped the removal
};

// Whether a file system is mounted on the folder or anywhere below it (bind mounts included).
bool HoldsMountPoint(const std::string& folder);

// Removes one directory entry that is not a folder (a link to a folder included). Its mode
// does not matter: on Linux the folder holding it decides.
bool RemoveFileEntry(const std::string& path);

// Removes the folder with everything in it, stopping at the first entry that stays. A link
// given here is removed alone.
RemovalResult RemoveFolderTree(const std::string& folder);

}  // namespace kemo::app
