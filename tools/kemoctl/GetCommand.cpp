// SPDX-License-Identifier: MIT
// get: copies a recorder file to the PC (the link calls this direction an upload). The data
// lands in a hidden file beside the target and replaces it only when complete.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "Commands.h"
#include "ExitStatus.h"
#include "ProgressBar.h"
#include "TemporarySibling.h"
#include "link/LinkFacade.h"

namespace kemo::kemoctl {
namespace {

LinkStatus ReceiveFile(CommandContext& context, const std::string& pcPath,
                       const std::string& wirePath) {
    LinkStatus status = LinkBeginUpload(pcPath, wirePath);
    if (status != LinkStatus::Running) {
        return status;
    }
    const std::uint64_t size = LinkUploadSize();
    ProgressBar bar(context.Err(), context.ShowProgress(), "get");
    std::uint64_t received = 0;
    while (status == LinkStatus::Running) {
        bar.Show(received, size);
        std::uint32_t step = 0;
        status = LinkContinueUpload(step);
        received = std::min(size, received + step);
    }
    if (status == LinkStatus::Ok) {
        bar.Show(size, size);
    }
    return status;
}

}  // namespace

int RunGet(CommandContext& context, CommandArguments arguments) {
    const std::string& devicePath = arguments[0];
    const std::string& pcPath = arguments[1];
    const auto wirePath = context.ToWire(devicePath);
    if (!wirePath) {
        return kExitFailure;
    }
    std::error_code error;
    if (std::filesystem::is_directory(pcPath, error)) {
        return context.FailAbout(pcPath, "is a folder; name the file to write");
    }
    std::string reason;
    auto temporary = TemporarySibling::Create(pcPath, reason);
    if (!temporary) {
        return context.FailAbout(pcPath, "cannot create a file in its folder: " + reason);
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    if (const LinkStatus status = ReceiveFile(context, temporary->Path().string(), *wirePath);
        status != LinkStatus::Ok) {
        return context.FailLink(devicePath, status);
    }
    if (!temporary->ReplaceTarget(reason)) {
        return context.FailAbout(pcPath, reason);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
