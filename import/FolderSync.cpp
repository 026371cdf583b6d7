// SPDX-License-Identifier: MIT
#include "FolderSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace kemo::import {

// Flushes a folder's entries with fsync through a read-only descriptor; it is best effort, and
// callers learn of no failure.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace kemo::import
