// SPDX-License-Identifier: MIT
// mv: renames a file or folder within its folder.
#include "Commands.h"
#include "ExitStatus.h"
#include "ParentListing.h"
#include "link/LinkFacade.h"
#include "tools/common/DeviceArguments.h"
#include "tools/common/PendingRequest.h"

namespace kemo::kemoctl {

int RunMv(CommandContext& context, CommandArguments arguments) {
    const std::string& path = arguments[0];
    const std::string& newName = arguments[1];
    if (!tools::IsBareName(newName)) {
        return context.FailAbout(newName, "the new name must be a bare name, without a folder");
    }
    const auto wirePath = context.ToWirePath(path);
    if (!wirePath) {
        return kExitFailure;
    }
    const auto wireName = context.ToWire(newName);
    if (!wireName) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    // The entry goes back under the bytes the recorder lists it by, not a cut of them.
    ListParentFolder(*wirePath);
    if (const LinkStatus status = tools::FinishPending(LinkRename(*wirePath, *wireName));
        status != LinkStatus::Ok) {
        return context.FailLink(path, status, RecorderSubject::Entry);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
