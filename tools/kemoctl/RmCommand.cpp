// SPDX-License-Identifier: MIT
// rm: deletes one file.
#include "Commands.h"
#include "ExitStatus.h"
#include "ParentListing.h"
#include "link/LinkFacade.h"
#include "tools/common/PendingRequest.h"

namespace kemo::kemoctl {

int RunRm(CommandContext& context, CommandArguments arguments) {
    const auto wireFile = context.ToWirePath(arguments[0]);
    if (!wireFile) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    // The entry goes back under the bytes the recorder lists it by, not a cut of them.
    ListParentFolder(*wireFile);
    if (const LinkStatus status = tools::FinishPending(LinkDeleteFile(*wireFile));
        status != LinkStatus::Ok) {
        return context.FailLink(arguments[0], status, RecorderSubject::File);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
