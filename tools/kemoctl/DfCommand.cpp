// SPDX-License-Identifier: MIT
// df: the capacity of one storage area.
#include "Commands.h"
#include "ExitStatus.h"
#include "link/LinkFacade.h"
#include "tools/common/DeviceArguments.h"

namespace kemo::kemoctl {

int RunDf(CommandContext& context, CommandArguments arguments) {
    const auto area = tools::ParseArea(arguments[0]);
    if (!area) {
        return context.UsageError("unknown area " + Quoted(arguments[0]) + " (C or D)");
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    DriveInfo info;
    if (const LinkStatus status = LinkReadDriveInfo(*area, info); status != LinkStatus::Ok) {
        return context.FailLink(arguments[0], status);
    }
    context.Out() << "total " << info.TotalBytes() << '\n'
                  << "used " << info.UsedBytes() << '\n'
                  << "free " << info.FreeBytes() << '\n';
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
