// SPDX-License-Identifier: MIT
#pragma once

// A hidden, uniquely named file in the folder of a target file. Data goes there first and
// replaces the target in one rename only once it is complete, so a failure never leaves a
// partial target nor destroys an existing one.

#include <filesystem>
#include <optional>
#include <string>

namespace kemo {

class TemporarySibling {
public:
    // Creates the file (empty); nothing and a reason when it cannot.
    static std::optional<TemporarySibling> Create(const std::filesystem::path& target,
                                                  std::string& reason);

    // Removes the file unless it replaced the target.
    ~TemporarySibling();
    TemporarySibling(TemporarySibling&& other) noexcept;
    TemporarySibling& operator=(TemporarySibling&&) = delete;
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Renames the file over the target; false and a reason when the rename fails.
    bool ReplaceTarget(std::string& reason);

private:
    TemporarySibling(std::filesystem::path path, std::filesystem::path target);

    std::filesystem::path m_path;
    std::filesystem::path m_target;
    bool m_owned = true;
};

}  // namespace kemo
