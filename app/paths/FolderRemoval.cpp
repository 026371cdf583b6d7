// SPDX-License-Identifier: MIT
#include "FolderRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace kemo::app {

namespace {

// Deletes a folder tree without leaving the file system it starts on. RemoveFolderTree first
// compares the folder with its parent and with the mount list, before anything is deleted;
// EmptyFolder then works depth first, and the emptied top folder goes last. Below the top, entries
// are reached by name relative to an open descriptor, while the path strings serve to report where
// a removal stopped. The Place of the top folder travels down the recursion as the yardstick for
// each subfolder. Descriptors and directory streams are closed by their owners on early returns
// too.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Two owners of one descriptor would close it twice, and the second close could hit a number
    // already reused for another file.
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Which file system an entry lives on: the device, and the mount where the kernel tells it (a
// bind mount of a folder of the same device has a mount of its own).
struct Place {
    bool valid = false;
    bool isFolder = false;
    dev_t device = 0;
    bool hasMount = false;
    std::uint64_t mount = 0;

    bool SameFileSystem(const Place& other) const {
        if (device != other.device) {
            return false;
        }
        // Mount numbers count when both sides have one: the same device with mounts 30 and 41 is a
        // different place. Otherwise the device alone decides.
        return !(hasMount && other.hasMount) || mount == other.mount;
    }
};

// Links are not followed, so a link to a folder reports isFolder false. With AT_EMPTY_PATH and an
// empty name, the descriptor itself is examined. On failure, valid stays false.
Place PlaceAt(int dirFd, const char* name, int flags = 0) {
    Place place;
    struct statx info {};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | flags,
                STATX_TYPE | STATX_MNT_ID, &info) != 0) {
        return place;
    }
    place.valid = true;
    place.isFolder = S_ISDIR(info.stx_mode);
    place.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    // The kernel marks in stx_mask what it filled in; without this bit the mount number means
    // nothing.
    place.hasMount = (info.stx_mask & STATX_MNT_ID) != 0;
    place.mount = info.stx_mnt_id;
    return place;
}

// The mount points of this process's view, as /proc/self/mountinfo lists them (octal escapes
// undone).
std::vector<std::string> MountPoints() {
    std::vector<std::string> points;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // The mount point is the fifth field of a line; shorter lines are passed over.
        if (!(fields >> id >> parent >> device >> root >> point)) {
            continue;
        }
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                const std::string octal = point.substr(i + 1, 3);
                if (octal.find_first_not_of("01234567") == std::string::npos) {
                    // A space inside a path would split the fields, so it is listed as \040, which
                    // is octal for 32. A backslash without three octal digits after it is kept as
                    // it is.
                    decoded += static_cast<char>(std::strtol(octal.c_str(), nullptr, 8));
                    i += 3;
                    continue;
                }
            }
            decoded += point[i];
        }
        points.push_back(decoded);
    }
    return points;
}

bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    if (folder == "/") {
        return true;
    }
    // The slash test keeps siblings apart: /mnt/ab begins with /mnt/a, but its next character is
    // b. The root is handled earlier because it already ends in a slash.
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Empties the open folder; `top` is the file system the removal must stay on.
bool EmptyFolder(int dirFd, const std::string& path, const Place& top, RemovalResult& result) {
    // Names are gathered and the stream closed before deleting starts, so the listing is not read
    // while it changes and no stream stays open during recursion.
    std::vector<std::string> names;
    {
        // closedir also closes the descriptor its stream was given. The stream gets a duplicate so
        // that dirFd remains usable for the calls below.
        const int listFd = ::dup(dirFd);
        if (listFd < 0) {
            result = {RemovalStatus::Stuck, path};
            return false;
        }
        std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listFd));
        // When fdopendir fails, the duplicate still belongs to this function.
        if (!dir) {
            ::close(listFd);
            result = {RemovalStatus::Stuck, path};
            return false;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
    }
    for (const std::string& name : names) {
        const std::string child = Join(path, name);
        const Place place = PlaceAt(dirFd, name.c_str());
        if (!place.valid) {
            result = {RemovalStatus::Stuck, child};
            return false;
        }
        // Links land here as well: the link is unlinked and its target is untouched.
        if (!place.isFolder) {
            if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
                result = {RemovalStatus::Stuck, child};
                return false;
            }
            continue;
        }
        if (!place.SameFileSystem(top)) {
            result = {RemovalStatus::OtherFileSystem, child};
            return false;
        }
        // The open fails if the name has meanwhile become a link or something other than a folder.
        const UniqueFd childFd(
            ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!childFd.Valid()) {
            result = {RemovalStatus::Stuck, child};
            return false;
        }
        // The folder opened must be the one looked at, not one swapped in meanwhile.
        if (const Place opened = PlaceAt(childFd.Get(), "", AT_EMPTY_PATH);
            !opened.valid || !opened.SameFileSystem(top)) {
            result = {RemovalStatus::OtherFileSystem, child};
            return false;
        }
        // The deeper call has already set result, so the innermost entry that stopped the removal
        // is the one reported.
        if (!EmptyFolder(childFd.Get(), child, top, result)) {
            return false;
        }
        // This removes an empty folder only; an entry added since the listing makes it fail as
        // Stuck.
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
            result = {RemovalStatus::Stuck, child};
            return false;
        }
    }
    return true;
}

}  // namespace

bool HoldsMountPoint(const std::string& folder) {
    char resolved[PATH_MAX];
    // The mount list holds resolved absolute paths, so the folder must be resolved before
    // comparing. A folder that cannot be resolved counts as holding none.
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        return false;
    }
    const std::string canonical = resolved;
    for (const std::string& point : MountPoints()) {
        if (IsAtOrBelow(point, canonical)) {
            return true;
        }
    }
    return false;
}

bool RemoveFileEntry(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

RemovalResult RemoveFolderTree(const std::string& folder) {
    RemovalResult result;
    const Place self = PlaceAt(AT_FDCWD, folder.c_str());
    if (!self.valid) {
        return {RemovalStatus::Stuck, folder};
    }
    if (!self.isFolder) {
        // A link to a folder goes alone; what it points to stays.
        if (!RemoveFileEntry(folder)) {
            return {RemovalStatus::Stuck, folder};
        }
        return result;
    }
    // For a folder that is itself a mount root, ".." lies on another mount. The mount list also
    // finds mounts deeper down, which EmptyFolder would meet only after deleting other entries.
    const Place parent = PlaceAt(AT_FDCWD, Join(folder, "..").c_str());
    if (!parent.valid || !parent.SameFileSystem(self) || HoldsMountPoint(folder)) {
        return {RemovalStatus::OtherFileSystem, folder};
    }
    const UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dirFd.Valid()) {
        return {RemovalStatus::Stuck, folder};
    }
    if (!EmptyFolder(dirFd.Get(), folder, self, result)) {
        return result;
    }
    if (::rmdir(folder.c_str()) != 0) {
        return {RemovalStatus::Stuck, folder};
    }
    return result;
}

}  // namespace kemo::app
