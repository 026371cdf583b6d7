// SPDX-License-Identifier: MIT
#pragma once

// The mount's private files: copies of recorder files that have come over whole and checked,
// and the files being written before they go to the recorder. They live in a folder of this
// mount alone (mode 700) under the user's cache folder, and have no name once open, so
// nothing of them outlives the mount, however it ends.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace kemo::mount {

// An open private file, closed with its last owner.
class LocalFile {
public:
    explicit LocalFile(int fd) : m_fd(fd) {}
    ~LocalFile();
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    int Fd() const { return m_fd; }
    // The path through which another open reaches this same file.
    std::string ProcPath() const;

private:
    int m_fd;
};

// A recorder file's bytes, as they were when the listing said this size and time.
struct RecorderCopy {
    std::string wirePath;
    std::uint32_t size = 0;
    std::time_t modified = 0;
    std::shared_ptr<LocalFile> file;
};

class LocalCopies {
public:
    // Closed copies beyond this many bytes make room for new ones, the longest unused first.
    static constexpr std::uint64_t kKeptBytes = 1024ull * 1024 * 1024;

    LocalCopies() = default;
    ~LocalCopies();
    LocalCopies(const LocalCopies&) = delete;
    LocalCopies& operator=(const LocalCopies&) = delete;

    // Makes the private folder; false with a reason when it cannot.
    bool Create(std::string& reason);

    // A name in the private folder for a file about to come from the recorder.
    std::filesystem::path NewName();
    // Opens what came under that name and removes the name; nothing on failure.
    std::shared_ptr<LocalFile> Adopt(const std::filesystem::path& name);
    // A new empty file without a name, for writing; nothing on failure.
    std::shared_ptr<LocalFile> NewFile();

    // The kept copy of that file when it still has this size and time.
    std::shared_ptr<RecorderCopy> Find(const std::string& wirePath, std::uint32_t size,
                                       std::time_t modified);
    void Keep(std::shared_ptr<RecorderCopy> copy);
    void DropAll();

private:
    std::mutex m_mutex;
    std::filesystem::path m_folder;
    std::uint64_t m_counter = 0;
    std::list<std::shared_ptr<RecorderCopy>> m_copies;  // the most recently used first
};

}  // namespace kemo::mount
