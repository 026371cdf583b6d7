// SPDX-License-Identifier: MIT
#include "RecordingPlacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "FolderSync.h"
#include "PcNames.h"
#include "platform/LocalTime.h"

namespace kemo::import {
namespace {

namespace fs = std::filesystem;

// Gives an uploaded staging file its date and a final name that is not yet taken. RecordingFolder
// and StagingPath decide where the upload goes; once it is complete, PlaceRecording sets the date,
// syncs the file and tries one name after another through MoveNoReplace. Staging names carry the
// process id, which lets StagingPath clear out what ended processes left in the folder.
// PlaceRecording takes the target folder from the staging path, so the two cannot differ.
constexpr char kStagingPrefix[] = ".kemo-import-";
constexpr int kMaxNumber = 9999;

bool Exists(const fs::path& path) {
    struct stat st {};
    // Only ENOENT means free: a path that cannot be examined counts as taken, and so does a
    // dangling link, which lstat does not follow.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Moves from to to unless to exists: EEXIST then. Where the file system cannot say so in one
// call, a hard link does the same; the plain rename is the last resort of file systems
// without either.
int MoveNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These errors say that the flag is not supported. Others are the real outcome, EEXIST among
    // them, and go to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return errno;
    }
    // link fails with EEXIST when the target exists, so it does not replace a file either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
        return errno;
    }
    if (Exists(to)) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool SetDateAndSync(const fs::path& file, const RecordingDate& date) {
    // With O_NOFOLLOW a symbolic link under the staging name fails to open, and no other file gets
    // the date.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const std::time_t when = LocalTimeOf(date);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // The date is set first so that the fsync covers it along with the data, all before the file
    // gets its final name.
    const bool done = ::futimens(fd, times) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return done;
}

// The process id in a staging name, when it is one.
std::optional<pid_t> StagingOwner(const std::string& fileName) {
    if (!IsStagingName(fileName)) {
        return std::nullopt;
    }
    // sizeof counts the closing zero of the prefix, hence the minus one.
    const char* begin = fileName.data() + sizeof kStagingPrefix - 1;
    const char* end = fileName.data() + fileName.size();
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(begin, end, pid);
    // Parsing stops at the next dash: ".kemo-import-1234-0.part" gives 1234. Zero and negative
    // numbers are refused because kill would take them for process groups.
    if (error != std::errc() || stop == begin || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

void RemoveAbandoned(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto owner = StagingOwner(it->path().filename().string());
        // Signal 0 only asks whether the process exists. EPERM means it runs under another user,
        // so only ESRCH lets the file go.
        if (owner && *owner != ::getpid() && ::kill(*owner, 0) != 0 && errno == ESRCH) {
            ::unlink(it->path().c_str());
        }
    }
}

}  // namespace

fs::path RecordingFolder(const fs::path& destination, const Recording& recording) {
    fs::path folder = destination / (recording.area == DeviceArea::System ? "C" : "D");
    for (const std::string& name : recording.folders) {
        folder /= name;
    }
    return folder;
}

std::optional<fs::path> FreeName(const fs::path& folder, const std::string& name) {
    // Number 1 stands for the plain name: "a.wav" is tried first, then "a (2).wav".
    for (int number = 1; number <= kMaxNumber; ++number) {
        fs::path candidate = folder / (number == 1 ? name : NumberedName(name, number));
        if (!Exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool IsStagingName(const std::string& fileName) {
    return fileName.rfind(kStagingPrefix, 0) == 0;
}

fs::path StagingPath(const fs::path& folder) {
    RemoveAbandoned(folder);
    static std::atomic<unsigned> counter{0};
    // The process id keeps running programs apart, the counter the calls within one.
    return folder / (kStagingPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                     ".part");
}

std::time_t LocalTimeOf(const RecordingDate& date) {
    return platform::LocalMoment(date.year, date.month, date.day, date.hour, date.minute,
                                 date.second);
}

std::optional<fs::path> PlaceRecording(const fs::path& staging, const Recording& recording,
                                       std::string& reason) {
    const fs::path folder = staging.parent_path();
    if (!SetDateAndSync(staging, recording.date)) {
        reason = std::strerror(errno);
        ::unlink(staging.c_str());
        return std::nullopt;
    }
    // Each name is tried by the move itself rather than looked up first with FreeName, since
    // another program could take it in between.
    for (int number = 1; number <= kMaxNumber; ++number) {
        fs::path target =
            folder / (number == 1 ? recording.name : NumberedName(recording.name, number));
        const int error = MoveNoReplace(staging, target);
        if (error == 0) {
            // Synced here so that the new name is on its way to disk before the caller writes the
            // record entry.
            SyncFolder(folder);
            return target;
        }
        // Only a taken name is worth another number; other errors end the attempt and drop the
        // staging file.
        if (error != EEXIST) {
            reason = std::strerror(error);
            ::unlink(staging.c_str());
            return std::nullopt;
        }
    }
    reason = "every numbered name is taken";
    ::unlink(staging.c_str());
    return std::nullopt;
}

}  // namespace kemo::import
