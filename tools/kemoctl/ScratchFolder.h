// SPDX-License-Identifier: MIT
#pragma once

// A private temporary folder for the data of standard input and output, which the link can
// only move as files: standard input is read whole before a put (its size goes into the
// request), and a get reaches standard output only once the file came over whole.

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>

namespace kemo::kemoctl {

class ScratchFolder {
public:
    // A new folder under the temporary directory (TMPDIR), or nothing.
    static std::optional<ScratchFolder> Make();
    ~ScratchFolder();
    ScratchFolder(ScratchFolder&& other) noexcept;
    // The folder held before goes with other.
    ScratchFolder& operator=(ScratchFolder&& other) noexcept;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // A file in the folder that does not exist yet.
    std::filesystem::path File() const { return m_path / "data"; }

private:
    explicit ScratchFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

// Whether all of in reached the file.
bool CopyStreamToFile(std::istream& in, const std::filesystem::path& file);
// Whether all of the file reached out.
bool CopyFileToStream(const std::filesystem::path& file, std::ostream& out);

}  // namespace kemo::kemoctl
