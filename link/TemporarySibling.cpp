// SPDX-License-Identifier: MIT
#include "TemporarySibling.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace kemo {
namespace {

namespace fs = std::filesystem;

// Collects a target's new bytes in a separate file in the same folder and swaps that file in at
// the end. Create resolves the path, clears leftovers and hands back an object owning the
// descriptor and, where there is one, the hidden name. Write appends through the descriptor;
// ReplaceTarget then either links or renames the file into place or copies its bytes into a target
// that has several hard links. Success closes the descriptor, so later calls to either method
// fail. An exclusive flock on the open file tells a live file from a leftover.
constexpr char kNamePrefix[] = ".kemo-part-";
constexpr int kNameAttempts = 64;
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kCopyPiece = 64 * 1024;

std::string ErrorText(int error) {
    return std::strerror(error);
}

// A name of its own (not derived from the target) never runs past the name limit; the
// process id only helps a person reading the folder.
fs::path HiddenName(const fs::path& folder) {
    // Seeded once, on the first call, from two draws that fill the upper and lower 32 bits; later
    // calls only advance the generator.
    static std::mt19937_64 generator = [] {
        std::random_device entropy;
        return std::mt19937_64((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    }();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string suffix(16, '0');
    // Sixteen digits of four bits use up the whole 64-bit value, lowest bits first: a value ending
    // in 0x2F gives a suffix starting with f2.
    for (char& c : suffix) {
        c = kDigits[value & 0x0F];
        value >>= 4;
    }
    return folder / (kNamePrefix + std::to_string(::getpid()) + "-" + suffix);
}

// Follows symbolic links to the path they finally name, which need not exist yet.
std::optional<fs::path> Resolve(fs::path path, std::string& reason) {
    // Each pass follows one link and there are 41 passes, so a chain of 40 links still has a pass
    // left to find its end, while 41 links give ELOOP.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        // A failing lstat ends the walk as well, since the path may not exist yet; Create looks at
        // it again and reports errors other than ENOENT.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::error_code error;
        fs::path next = fs::read_symlink(path, error);
        if (error) {
            reason = error.message();
            return std::nullopt;
        }
        // A relative link counts from the folder that holds it: /a/b/link naming ../c becomes
        // /a/b/../c.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    reason = ErrorText(ELOOP);
    return std::nullopt;
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    // A bare file name has an empty parent path, which open would reject, so it becomes the
    // current folder.
    return folder.empty() ? fs::path(".") : folder;
}

// Whether the name still leads to the open file: a clean-up of another upload may have
// taken a name between its creation and its lock.
bool StillNamed(int fd, const fs::path& name) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A new hidden file in folder, held by a lock for as long as it is open.
int OpenHidden(const fs::path& folder, fs::path& name, std::string& reason) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path candidate = HiddenName(folder);
        // O_EXCL makes the name ours alone; mode 0666 lets the umask decide, as for any file.
        const int fd =
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            reason = ErrorText(errno);
            return -1;
        }
        // A clean-up can open and lock the new file before this flock. Then either the lock is
        // refused or, once the clean-up has unlinked the file, StillNamed finds the name gone;
        // both cases try a fresh name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, candidate)) {
            name = std::move(candidate);
            return fd;
        }
        ::close(fd);
    }
    reason = "no unused temporary name";
    return -1;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
    // A write may take only part of the data: if 6 of 10 bytes go out, the next pass offers the
    // remaining 4. With n at 0 nothing is written and the result is true, which CopyIntoTarget
    // relies on at end of file.
    while (n > 0) {
        const ssize_t written = ::write(fd, data, n);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t n, off_t at) {
    while (n > 0) {
        const ssize_t written = ::pwrite(fd, data, n, at);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        n -= static_cast<std::size_t>(written);
        at += written;
    }
    return true;
}

// Makes sure the file at fd can grow to size without running out of room or past the
// process's file size limit; the file is left as it was when it cannot.
bool ReserveRoom(int fd, off_t size, std::string& reason) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
        reason = ErrorText(EFBIG);
        return false;
    }
    if (size == 0) {
        return true;
    }
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        reason = ErrorText(errno);
        return false;
    }
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
        return true;
    }
    const int error = errno;
    reason = error == EOPNOTSUPP ? "the file system cannot reserve room for the new contents"
                                 : ErrorText(error);
    // Room taken beyond the end before it ran out is given back, and the times restored.
    if (::ftruncate(fd, before.st_size) == 0) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, times);
    }
    return false;
}

}  // namespace

bool TemporarySibling::IsOwnName(const std::string& fileName) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    return fileName.rfind(kNamePrefix, 0) == 0;
}

void TemporarySibling::RemoveAbandoned(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsOwnName(it->path().filename().string())) {
            continue;
        }
        // O_NONBLOCK keeps a FIFO with a matching name from stalling the open, and O_NOFOLLOW
        // skips symbolic links. The lock belongs to this separate open, so it also conflicts with
        // siblings held by this same process.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        // Its writer holds the lock until it ends, however it ends: free means abandoned.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(fd, it->path())) {
            ::unlink(it->path().c_str());
        }
        ::close(fd);
    }
}

std::optional<TemporarySibling> TemporarySibling::Create(const fs::path& target,
                                                         std::string& reason, Kind kind) {
    const std::optional<fs::path> resolved = Resolve(target, reason);
    if (!resolved) {
        return std::nullopt;
    }
    struct stat existing {};
    bool exists = false;
    if (::lstat(resolved->c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            reason = "not a regular file";
            return std::nullopt;
        }
        exists = true;
    } else if (errno != ENOENT) {
        reason = ErrorText(errno);
        return std::nullopt;
    }
    const fs::path folder = FolderOf(*resolved);
    RemoveAbandoned(folder);

    int fd = -1;
    fs::path named;
    if (kind == Kind::Unnamed) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        // These three errors mean that no unnamed file can be had here and lead on to the hidden
        // name; any other error would hit that one too or needs reporting.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            reason = ErrorText(errno);
            return std::nullopt;
        }
        // Held like a hidden file, since it may be given one on the way into place.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            reason = ErrorText(errno);
            ::close(fd);
            return std::nullopt;
        }
    }
    if (fd < 0) {
        fd = OpenHidden(folder, named, reason);
        if (fd < 0) {
            return std::nullopt;
        }
    }
    // From here the object owns the descriptor and the name, so the early return below cleans up
    // through its destructor.
    TemporarySibling sibling(fd, std::move(named), *resolved);
    // Only the permission bits carry over: 0104755 becomes 0755. Unlike the mode given to open,
    // fchmod is not cut down by the umask.
    if (exists && ::fchmod(fd, existing.st_mode & 0777) != 0) {
        reason = ErrorText(errno);
        return std::nullopt;
    }
    return sibling;
}

TemporarySibling::TemporarySibling(int fd, fs::path named, fs::path target)
    : m_fd(fd), m_named(std::move(named)), m_target(std::move(target)) {}

// The source is left with no descriptor and no name, so its destructor neither closes nor unlinks
// what now belongs to the new object.
TemporarySibling::TemporarySibling(TemporarySibling&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_named(std::exchange(other.m_named, {})),
      m_target(std::move(other.m_target)) {}

TemporarySibling::~TemporarySibling() {
    // A name still set here means the file never took the target's place.
    if (!m_named.empty()) {
        ::unlink(m_named.c_str());
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool TemporarySibling::Write(const std::uint8_t* data, std::size_t n) {
    return m_fd >= 0 && WriteAll(m_fd, data, n);
}

bool TemporarySibling::ReplaceTarget(std::string& reason) {
    if (m_fd < 0) {
        reason = ErrorText(EBADF);
        return false;
    }
    struct stat existing {};
    // Looked up afresh, because the target may have appeared, vanished or changed since Create.
    if (::lstat(m_target.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            reason = "not a regular file";
            return false;
        }
        if (existing.st_nlink > 1) {
            return CopyIntoTarget(reason);
        }
    }
    return LinkIntoPlace(reason);
}

bool TemporarySibling::CopyIntoTarget(std::string& reason) {
    std::string ignored;
    struct stat data {};
    if (::fstat(m_fd, &data) != 0) {
        reason = ErrorText(errno);
        CloseFile(ignored);
        return false;
    }
    const int out = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (out < 0) {
        reason = ErrorText(errno);
        CloseFile(ignored);
        return false;
    }
    // The other links see these very bytes, so nothing of them may change before the room for
    // all of the new contents is ours.
    if (!ReserveRoom(out, data.st_size, reason)) {
        ::close(out);
        CloseFile(ignored);
        return false;
    }
    std::array<std::uint8_t, kCopyPiece> piece{};
    off_t at = 0;
    bool ok = true;
    while (at < data.st_size) {
        const ssize_t got = ::pread(m_fd, piece.data(), piece.size(), at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || !WriteAllAt(out, piece.data(), static_cast<std::size_t>(got), at)) {
            reason = got == 0 ? ErrorText(EIO) : ErrorText(errno);
            ok = false;
            break;
        }
        at += got;
    }
    if (ok && ::ftruncate(out, data.st_size) != 0) {
        reason = ErrorText(errno);
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        reason = ErrorText(errno);
        ok = false;
    }
    return CloseFile(ok ? reason : ignored) && ok;
}

bool TemporarySibling::LinkIntoPlace(std::string& reason) {
    if (m_named.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (CloseFile(reason)) {
                return true;
            }
            ::unlink(m_target.c_str());  // it was not there before, and is not sound now
            return false;
        }
        // linkat never overwrites, so EEXIST is the expected answer for an existing target and not
        // a failure.
        if (errno != EEXIST) {
            reason = ErrorText(errno);
            return false;
        }
        // The target exists: a hidden name first, then one rename over it.
        for (int attempt = 0; attempt < kNameAttempts && m_named.empty(); ++attempt) {
            fs::path candidate = HiddenName(FolderOf(m_target));
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                // Recording the name at once lets the destructor remove it if the close or the
                // rename below fails.
                m_named = std::move(candidate);
            } else if (errno != EEXIST) {
                reason = ErrorText(errno);
                return false;
            }
        }
        if (m_named.empty()) {
            reason = "no unused temporary name";
            return false;
        }
    }
    // Closed before the rename, so that a failing close never replaces the target.
    if (!CloseFile(reason)) {
        return false;
    }
    if (::rename(m_named.c_str(), m_target.c_str()) != 0) {
        reason = ErrorText(errno);
        return false;
    }
    // The hidden name is gone after the rename; clearing it keeps the destructor from unlinking
    // it.
    m_named.clear();
    return true;
}

bool TemporarySibling::CloseFile(std::string& reason) {
    // The member is cleared before the close, so a failed close is not repeated on a number that
    // may already belong to another file.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        reason = ErrorText(errno);
        return false;
    }
    return true;
}

}  // namespace kemo
