// SPDX-License-Identifier: MIT
#include "LocalCopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace kemo::mount {
namespace {

// Keeps the mount's private files in a folder made by Create, which must succeed before NewName or
// NewFile is used. A download goes from NewName through Adopt to Keep, and Find returns it while
// its size and time still match. Files are held by shared pointers, so dropping a copy never cuts
// off a reader. The folder goes under XDG_CACHE_HOME or HOME/.cache if the variable is an absolute
// path, else under the temporary folder.
std::filesystem::path CacheHome() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return cache;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".cache";
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace

LocalFile::~LocalFile() {
    ::close(m_fd);
}

// Works without a name, but only within this process and while the descriptor is open.
std::string LocalFile::ProcPath() const {
    return "/proc/self/fd/" + std::to_string(m_fd);
}

// An empty path means Create never finished. The error code form keeps remove_all from throwing
// out of a destructor.
LocalCopies::~LocalCopies() {
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

bool LocalCopies::Create(std::string& reason) {
    const std::filesystem::path parent = CacheHome() / "kemo-mount";
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) {
        reason = "'" + parent.string() + "': " + error.message();
        return false;
    }
    // Only this user may look inside, whatever the umask.
    ::chmod(parent.c_str(), 0700);
    // mkdtemp writes the chosen name into this string, which is why m_folder is taken from it
    // afterwards.
    std::string pattern = (parent / "mount-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        reason = "'" + parent.string() + "': " + std::strerror(errno);
        return false;
    }
    m_folder = pattern;
    return true;
}

std::filesystem::path LocalCopies::NewName() {
    const std::lock_guard lock(m_mutex);
    return m_folder / ("copy-" + std::to_string(++m_counter));
}

// The name goes even when the open fails, so a failure leaves no file behind.
std::shared_ptr<LocalFile> LocalCopies::Adopt(const std::filesystem::path& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ::unlink(name.c_str());
    if (fd < 0) {
        return nullptr;
    }
    return std::make_shared<LocalFile>(fd);
}

std::shared_ptr<LocalFile> LocalCopies::NewFile() {
    int fd = ::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a name, taken away at once.
        std::string pattern = (m_folder / "write-XXXXXX").string();
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        ::unlink(pattern.c_str());
    }
    return std::make_shared<LocalFile>(fd);
}

std::shared_ptr<RecorderCopy> LocalCopies::Find(const std::string& wirePath, std::uint32_t size,
                                                std::time_t modified) {
    const std::lock_guard lock(m_mutex);
    for (auto it = m_copies.begin(); it != m_copies.end(); ++it) {
        if ((*it)->wirePath == wirePath) {
            if ((*it)->size != size || (*it)->modified != modified) {
                m_copies.erase(it);
                return nullptr;
            }
            // Moved to the front because Keep drops from the far end.
            m_copies.splice(m_copies.begin(), m_copies, it);
            return m_copies.front();
        }
    }
    return nullptr;
}

void LocalCopies::Keep(std::shared_ptr<RecorderCopy> copy) {
    const std::lock_guard lock(m_mutex);
    // Must run before the move below, which leaves copy null.
    m_copies.remove_if([&](const auto& kept) { return kept->wirePath == copy->wirePath; });
    m_copies.push_front(std::move(copy));
    std::uint64_t total = 0;
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        // Dropped sizes stay in the total: copies of 600, 500 and 100 MiB reach 1100 at the
        // second, so it goes, and so does the third.
        total += (*it)->size;
        // The newest stays, whatever its size; one in use goes once its reader is done.
        if (total > kKeptBytes && it != m_copies.begin()) {
            it = m_copies.erase(it);
        } else {
            ++it;
        }
    }
}

void LocalCopies::DropAll() {
    const std::lock_guard lock(m_mutex);
    m_copies.clear();
}

}  // namespace kemo::mount
