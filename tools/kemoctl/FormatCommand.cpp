// SPDX-License-Identifier: MIT
// format: erases a storage area, optionally giving it a volume label.
#include <string>

#include "Commands.h"
#include "ExitStatus.h"
#include "link/LinkFacade.h"
#include "tools/common/DeviceArguments.h"
#include "tools/common/PendingRequest.h"

namespace kemo::kemoctl {

// Erases one storage area after checking everything that can be checked without the recorder. The
// area name and the optional label are parsed and converted first, so a bad argument ends the
// command before a connection is made and before anything is erased.
int RunFormat(CommandContext& context, CommandArguments arguments) {
    const auto area = tools::ParseArea(arguments[0]);
    if (!area) {
        return context.UsageError("unknown area " + Quoted(arguments[0]) + " (C or D)");
    }
    // Stays empty when no label is given, and is passed to the link that way.
    std::string wireLabel;
    if (arguments.size() > 1) {
        auto converted = context.ToWire(arguments[1]);
        if (!converted) {
            return kExitFailure;
        }
        wireLabel = std::move(*converted);
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    if (const LinkStatus status = tools::FinishPending(LinkFormat(*area, 0, wireLabel));
        status != LinkStatus::Ok) {
        return context.FailLink(arguments[0], status);
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
