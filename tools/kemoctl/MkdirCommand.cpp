// SPDX-License-Identifier: MIT
// mkdir: makes one folder.
#include "Commands.h"
#include "ExitStatus.h"
#include "link/LinkFacade.h"
#include "tools/common/PendingRequest.h"

namespace kemo::kemoctl {

// Converts the path before attaching, so one that cannot be converted fails without the recorder
// being needed, then requests the folder and reports a failure against the path as it was typed.
int RunMkdir(CommandContext& context, CommandArguments arguments) {
    const auto wireFolder = context.ToWirePath(arguments[0]);
    if (!wireFolder) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    if (const LinkStatus status = tools::FinishPending(LinkMakeFolder(*wireFolder));
        status != LinkStatus::Ok) {
        return context.FailLink(arguments[0], status, RecorderSubject::NewEntry);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
