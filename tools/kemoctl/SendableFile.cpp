// SPDX-License-Identifier: MIT
#include "SendableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace kemo::kemoctl {
namespace {

// Tests a PC file in steps, from existence and type through opening to size, and stops at the
// first failure with a message about that path. This deleter lets a unique_ptr close the opened
// file on every return; a null handle never reaches it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::uint32_t> CheckSendableFile(CommandContext& context, const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        context.FailAbout(path, "no such file");
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        context.FailAbout(path, "not a regular file");
        return std::nullopt;
    }
    // Opening shows that the file can be read, which its status alone does not. Nothing is read
    // through the handle.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        context.FailAbout(path, std::strerror(errno));
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        context.FailAbout(path, error.message());
        return std::nullopt;
    }
    if (size == 0) {
        context.FailAbout(path, "the file is empty; the recorder cannot store an empty file");
        return std::nullopt;
    }
    // The largest size accepted is 4294967295 bytes, so the cast below loses nothing; exactly 4
    // GiB is refused.
    if (size > 0xFFFFFFFFu) {
        context.FailAbout(path, "the file is larger than the recorder can take (4 GiB)");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(size);
}

}  // namespace kemo::kemoctl
