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

// Checks a PC file before it is sent: it must exist, be a regular file, open for reading and hold
// from 1 to 4,294,967,295 bytes. The first check that fails writes its own failure line and
// returns nothing, so a caller only has to stop. FileCloser closes the handle that the read check
// opens.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::uint32_t> CheckSendableFile(CommandContext& context, const std::string& path,
                                               const std::string& shownName) {
    const std::string& name = shownName.empty() ? path : shownName;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        context.FailAbout(name, "no such file");
        return std::nullopt;
    }
    // Has to come before fopen: opening a FIFO for reading would wait for a writer.
    if (!std::filesystem::is_regular_file(status)) {
        context.FailAbout(name, "not a regular file");
        return std::nullopt;
    }
    // Opened only to prove that the file can be read, which its status does not show; no data is
    // taken through this handle.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        context.FailAbout(name, std::strerror(errno));
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        context.FailAbout(name, error.message());
        return std::nullopt;
    }
    if (size == 0) {
        context.FailAbout(name, "the file is empty; the recorder cannot store an empty file");
        return std::nullopt;
    }
    if (size > 0xFFFFFFFFu) {
        context.FailAbout(name, "the file is larger than the recorder can take (4 GiB)");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(size);
}

}  // namespace kemo::kemoctl
