// SPDX-License-Identifier: MIT
// get: copies a recorder file to the PC or to standard output (the link calls this direction
// an upload). The link
// writes a hidden file beside the target and puts it in place only when complete.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "Commands.h"
#include "ExitStatus.h"
#include "FileTransfer.h"
#include "ParentListing.h"
#include "ScratchFolder.h"
#include "TransferBatch.h"
#include "link/LinkFacade.h"

namespace kemo::kemoctl {
namespace {

// get DEVICEFILE -: the file reaches standard output only once it came over whole, so a
// failed get writes nothing there.
int GetToOutput(CommandContext& context, const std::string& devicePath,
                const std::string& wirePath) {
    const std::optional<ScratchFolder> scratch = ScratchFolder::Make();
    if (!scratch) {
        return context.Fail("cannot make a temporary folder for standard output");
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    std::uint64_t bytes = 0;
    if (const LinkStatus status =
            ReceiveFile(context, scratch->File().string(), wirePath, "get", bytes);
        status != LinkStatus::Ok) {
        return context.FailLink(devicePath, status, RecorderSubject::File);
    }
    if (!CopyFileToStream(scratch->File(), context.Out())) {
        return context.Fail("writing standard output failed");
    }
    return kExitSuccess;
}

}  // namespace

int RunGet(CommandContext& context, CommandArguments arguments) {
    std::error_code error;
    if (arguments.size() > 2 || context.Recursive() ||
        std::filesystem::is_directory(arguments.back(), error)) {
        return RunGetBatch(context, arguments);
    }
    const std::string& devicePath = arguments[0];
    const std::string& pcPath = arguments[1];
    const auto wirePath = context.ToWirePath(devicePath);
    if (!wirePath) {
        return kExitFailure;
    }
    if (pcPath == "-") {
        return GetToOutput(context, devicePath, *wirePath);
    }
    // A device node, a pipe or a socket is no file to replace: refused before the recorder is
    // asked for anything.
    if (const auto status = std::filesystem::status(pcPath, error);
        std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return context.FailAbout(pcPath, "is not a regular file");
    }
    // Said before the recorder is asked, so the user learns of a wrong PC path first.
    const std::filesystem::path folder = std::filesystem::path(pcPath).parent_path();
    const char* folderPath = folder.empty() ? "." : folder.c_str();
    if (::access(folderPath, W_OK | X_OK) != 0) {
        return context.FailAbout(
            pcPath, std::string("cannot create a file in its folder: ") + std::strerror(errno));
    }
    // The data lands under a temporary name first; a name the file system cannot hold would
    // only fail once everything had come over.
    const long nameMax = ::pathconf(folderPath, _PC_NAME_MAX);
    const std::string fileName = std::filesystem::path(pcPath).filename().string();
    if (nameMax > 0 && fileName.size() > static_cast<std::size_t>(nameMax)) {
        return context.FailAbout(pcPath,
                                 "the file name is longer than the PC's file system holds (" +
                                     std::to_string(nameMax) + " bytes)");
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    // The entry goes back under the bytes the recorder lists it by, not a cut of them.
    ListParentFolder(*wirePath);
    if (const auto status = std::filesystem::symlink_status(pcPath, error);
        std::filesystem::exists(status)) {
        TransferBatch batch(context, "received");
        if (!batch.TakeExisting(pcPath)) {
            return batch.HasRefusals() ? batch.RefuseExisting() : batch.Finish(false);
        }
    }
    std::uint64_t bytes = 0;
    if (const LinkStatus status = ReceiveFile(context, pcPath, *wirePath, "get", bytes);
        status != LinkStatus::Ok) {
        return context.FailLink(devicePath, status, RecorderSubject::File);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
