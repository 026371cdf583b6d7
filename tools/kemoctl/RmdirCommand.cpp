// SPDX-License-Identifier: MIT
// rmdir: deletes a folder.
#include <string>

#include "Commands.h"
#include "ExitStatus.h"
#include "ParentListing.h"
#include "link/LinkFacade.h"
#include "tools/common/PendingRequest.h"

namespace kemo::kemoctl {

int RunRmdir(CommandContext& context, CommandArguments arguments) {
    // The link drops one trailing byte 0x5C before sending. Giving it a real backslash to
    // drop keeps it from taking the trail byte of a double-byte character instead.
    auto wireFolder = context.ToWireFolder(arguments[0]);
    if (!wireFolder) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    // The entry goes back under the bytes the recorder lists it by, not a cut of them.
    ListParentFolder(*wireFolder);
    if (const LinkStatus status = tools::FinishPending(LinkDeleteFolder(*wireFolder, true));
        status != LinkStatus::Ok) {
        return context.FailLink(arguments[0], status, RecorderSubject::Folder);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
