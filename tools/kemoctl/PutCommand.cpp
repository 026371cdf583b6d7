// SPDX-License-Identifier: MIT
// put: copies a PC file, or standard input, to the recorder (the link calls this direction a
// download).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "Commands.h"
#include "ExitStatus.h"
#include "ParentListing.h"
#include "ProgressBar.h"
#include "ScratchFolder.h"
#include "SendableFile.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListedNames.h"

namespace kemo::kemoctl {
namespace {

LinkStatus SendFile(CommandContext& context, const std::string& pcPath, const std::string& wirePath,
                    std::uint32_t size) {
    LinkStatus status = LinkBeginDownload(pcPath, wirePath);
    ProgressBar bar(context.Err(), context.ShowProgress(), "put");
    std::uint64_t sent = 0;
    while (status == LinkStatus::Running) {
        bar.Show(sent, size);
        std::uint32_t step = 0;
        status = LinkContinueDownload(step);
        // The last step reports its padding to whole blocks too.
        sent = std::min<std::uint64_t>(size, sent + step);
    }
    if (status == LinkStatus::Ok) {
        bar.Show(size, size);
    }
    return status;
}

}  // namespace

int RunPut(CommandContext& context, CommandArguments arguments) {
    std::string pcPath = arguments[0];
    const std::string& devicePath = arguments[1];
    const auto wirePath = context.ToWirePath(devicePath);
    if (!wirePath) {
        return kExitFailure;
    }
    std::string shownName = pcPath;
    std::optional<ScratchFolder> scratch;
    if (pcPath == "-") {
        shownName = "standard input";
        scratch = ScratchFolder::Make();
        if (!scratch) {
            return context.Fail("cannot make a temporary folder for standard input");
        }
        pcPath = scratch->File().string();
        if (!CopyStreamToFile(context.In(), pcPath)) {
            return context.Fail("reading standard input failed");
        }
    }
    // The link refuses an empty file too, but only with a general file error.
    const auto size = CheckSendableFile(context, pcPath, shownName);
    if (!size) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    // Two files, one name on the recorder: the one there stays unless the user says so.
    if (const auto listed = ListParentFolder(*wirePath)) {
        if (const auto taken = EntryTheCutNameTakes(LastName(*wirePath), *listed);
            taken && !context.ReplaceExisting()) {
            const std::string entry = std::string(FolderPart(*wirePath)) + *taken;
            return context.FailAbout(
                devicePath,
                "the recorder keeps this name cut to 38 characters, as " +
                    Quoted(EscapedBytesAsHex(FromDeviceName(entry, context.CodePage()))) +
                    ", and that is another file already there; nothing was sent "
                    "(--replace replaces it)");
        }
    }
    if (const LinkStatus status = SendFile(context, pcPath, *wirePath, *size);
        status != LinkStatus::Ok) {
        return context.FailLink(devicePath, status, RecorderSubject::NewEntry);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
