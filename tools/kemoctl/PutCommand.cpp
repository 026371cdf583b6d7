// SPDX-License-Identifier: MIT
// put: copies a PC file, or standard input, to the recorder (the link calls this direction a
// download).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "DeviceFolder.h"
#include "ExitStatus.h"
#include "FileTransfer.h"
#include "ParentListing.h"
#include "ScratchFolder.h"
#include "SendableFile.h"
#include "TransferBatch.h"
#include "link/DeviceText.h"
#include "link/FreeSpace.h"
#include "link/LinkFacade.h"
#include "link/ListedNames.h"
#include "tools/common/DeviceArguments.h"

namespace kemo::kemoctl {

// Sends one PC file to one device path, or hands the call to RunPutBatch when it names several
// sources, asks for -r or has a folder as its target. Local checks come first: standard input is
// spooled to a scratch file, and CheckSendableFile yields the size that the free-space check and
// SendFile use later. Only then does it attach and look at the target folder, where an existing
// entry or a cut name can end the command before the file is sent.
int RunPut(CommandContext& context, CommandArguments arguments) {
    if (arguments.size() > 2 || context.Recursive() || tools::EndsWithSeparator(arguments.back())) {
        return RunPutBatch(context, arguments);
    }
    std::string pcPath = arguments[0];
    const std::string& devicePath = arguments[1];
    if (pcPath != "-" && std::filesystem::is_directory(pcPath)) {
        return context.FailAbout(pcPath, "is a folder (-r copies folders)");
    }
    const auto wirePath = context.ToWirePath(devicePath);
    if (!wirePath) {
        return kExitFailure;
    }
    std::string shownName = pcPath;
    // Lives at function scope so that the temporary file is still there when SendFile reads it;
    // the destructor removes it on whichever return is taken.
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
    // Attached only after the local checks, so that a bad source is reported without needing the
    // recorder.
    if (!context.Attach()) {
        return kExitFailure;
    }
    // Two files, one name on the recorder: the one there stays unless the user says so.
    if (const auto listed = ListParentFolder(*wirePath)) {
        // ListParentFolder gives names alone; this second reading also tells files from folders.
        // If it fails, the cut-name checks below still run.
        std::vector<DeviceItem> items;
        if (ReadDeviceFolder(FolderPart(*wirePath), items) == LinkStatus::Ok) {
            if (const DeviceItem* same = FindDeviceItem(items, LastName(*wirePath))) {
                if (same->folder) {
                    // put FILE FOLDER: into the folder, as the window drops a file on one.
                    if (arguments[0] == "-") {
                        // A batch names each file after its source, and standard input has no name
                        // to give.
                        return context.FailAbout(devicePath,
                                                 "is a folder; name the file standard input "
                                                 "goes to");
                    }
                    return RunPutBatch(context, arguments);
                }
                // TakeExisting returns true when replacing, and the put goes on. Otherwise the
                // command ends here: a refusal fails, while a kept file is summed up as "0 files
                // sent (0 bytes), 1 file already there kept" and counts as success.
                TransferBatch batch(context, "sent");
                if (!batch.TakeExisting(devicePath)) {
                    return batch.HasRefusals() ? batch.RefuseExisting() : batch.Finish(false);
                }
            }
        }
        if (const auto taken = EntryTheCutNameTakes(LastName(*wirePath), *listed);
            taken && context.SkipExisting()) {
            TransferBatch batch(context, "sent");
            batch.TakeExisting(devicePath);
            return batch.Finish(false);
        }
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
    // Said before anything is sent: a file takes whole kilobytes, however small it is.
    DriveInfo drive;
    // The first two characters name the area, as "D:" in "D:\X.WAV". Where they cannot be parsed
    // or the drive info cannot be read, the check is skipped and the transfer itself shows whether
    // the file fits.
    if (const auto area = tools::ParseArea(std::string_view(devicePath).substr(0, 2));
        area && LinkReadDriveInfo(*area, drive) == LinkStatus::Ok) {
        const std::uint64_t sizes[] = {*size};
        if (!FitsFreeSpace(sizes, drive)) {
            return context.FailAbout(
                devicePath, "the file takes " + std::to_string(KilobytesTaken(*size)) +
                                " KB and the recorder has " + std::to_string(FreeKilobytes(drive)) +
                                " KB free there; nothing was sent");
        }
    }
    if (const LinkStatus status = SendFile(context, pcPath, *wirePath, *size, "put");
        status != LinkStatus::Ok) {
        // NewEntry, because the file need not exist yet: a not-found result here means that its
        // folder is missing.
        return context.FailLink(devicePath, status, RecorderSubject::NewEntry);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
