// SPDX-License-Identifier: MIT
#pragma once

// Holds a recorder's folder for one program at a time, as the driver's exclusive open holds a
// real recorder: an advisory lock on the folder itself, which the system releases when the
// holder ends, however it ends.

#include <filesystem>
#include <optional>

namespace kemo::recorder {

class FolderLock {
public:
    // Nothing when the folder cannot be opened or another holder has it (error EWOULDBLOCK);
    // error is the system's error number.
    static std::optional<FolderLock> Take(const std::filesystem::path& folder, int& error);

    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

}  // namespace kemo::recorder
