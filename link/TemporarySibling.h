// SPDX-License-Identifier: MIT
#pragma once

// Where an upload writes before its target is touched. The target is the user's file: a
// symbolic link is followed to the file it names, and anything there that is not a regular
// file is refused. The data goes to an unnamed file in the target's folder, which takes the
// target's place only once it is complete; an existing target keeps its mode, and when it
// has other hard links its own contents are replaced, so that they see the new bytes, once
// the room for all of them is reserved (where it cannot be, the target stays as it was). An
// upload that ends early, even by kill -9, leaves nothing. Where the file system has no
// unnamed files, a hidden name is used that the next upload into the folder recognises as
// abandoned and removes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kemo {

class TemporarySibling {
public:
    enum class Kind { Unnamed, Named };

    // Prepares the file for target; nothing and a reason when it cannot. Kind::Named skips
    // the unnamed file (for file systems without one, and for tests of that path).
    static std::optional<TemporarySibling> Create(const std::filesystem::path& target,
                                                  std::string& reason, Kind kind = Kind::Unnamed);

    // Closes the file; unless it took the target's place, nothing of it remains.
    ~TemporarySibling();
    TemporarySibling(TemporarySibling&& other) noexcept;
    TemporarySibling& operator=(TemporarySibling&&) = delete;
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;

    // The file the data is for, symbolic links followed.
    const std::filesystem::path& Target() const { return m_target; }

    // Appends bytes; false when the file system refuses them.
    bool Write(const std::uint8_t* data, std::size_t n);

    // Puts the data in place of the target and closes the file; false and a reason when any
    // of it fails (a failed close included), and the target is then not replaced by a file
    // that may be incomplete, as far as the system lets that be known beforehand.
    bool ReplaceTarget(std::string& reason);

    // Names used for the hidden files, and the removal of those nobody holds any longer.
    static bool IsOwnName(const std::string& fileName);
    static void RemoveAbandoned(const std::filesystem::path& folder);

private:
    TemporarySibling(int fd, std::filesystem::path named, std::filesystem::path target);

    bool CopyIntoTarget(std::string& reason);
    bool LinkIntoPlace(std::string& reason);
    bool CloseFile(std::string& reason);

    int m_fd = -1;
    std::filesystem::path m_named;  // empty while the file has no name
    std::filesystem::path m_target;
};

}  // namespace kemo
