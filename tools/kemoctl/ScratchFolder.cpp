// SPDX-License-Identifier: MIT
#include "ScratchFolder.h"

#include <stdlib.h>

#include <array>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace kemo::kemoctl {
namespace {

// Owns a temporary folder and copies whole streams to and from files. Make creates the folder, and
// the ScratchFolder holding its path deletes it with its contents when destroyed; an empty path
// means that nothing is owned. Both copy functions go through Copy, which moves the data in blocks
// of this size.
constexpr std::size_t kCopyBytes = 64 * 1024;

bool Copy(std::istream& in, std::ostream& out) {
    std::array<char, kCopyBytes> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        const std::streamsize got = in.gcount();
        if (got > 0 && !out.write(buffer.data(), got)) {
            return false;
        }
    }
    // A short last read sets both eof and fail, so eof is what tells a normal end from a read
    // error: 100,000 bytes arrive as 65,536 and then 34,464 with eof set.
    return in.eof() && out.flush();
}

}  // namespace

std::optional<ScratchFolder> ScratchFolder::Make() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        return std::nullopt;
    }
    std::string pattern = (base / "kemoctl-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in pattern, which is then the path to own.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return ScratchFolder(pattern);
}

ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept : m_path(std::move(other.m_path)) {
    // A moved-from path has an unspecified value; left uncleared, it could make other's destructor
    // delete the folder now held here.
    other.m_path.clear();
}

ScratchFolder& ScratchFolder::operator=(ScratchFolder&& other) noexcept {
    std::swap(m_path, other.m_path);
    return *this;
}

ScratchFolder::~ScratchFolder() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

bool CopyStreamToFile(std::istream& in, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !Copy(in, out)) {
        return false;
    }
    // Closed by hand, because the stream's destructor would swallow a late write error.
    out.close();
    return !out.fail();
}

bool CopyFileToStream(const std::filesystem::path& file, std::ostream& out) {
    std::ifstream in(file, std::ios::binary);
    return in && Copy(in, out);
}

}  // namespace kemo::kemoctl
