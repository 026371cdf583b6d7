// SPDX-License-Identifier: MIT
// df: the capacity of one storage area.
#include "Commands.h"
#include "ExitStatus.h"
#include "JsonWriter.h"
#include "link/LinkFacade.h"
#include "tools/common/DeviceArguments.h"

namespace kemo::kemoctl {

// Reports the total, used and free bytes of one storage area, as plain lines or as one JSON
// object. The area name is parsed before the recorder is attached, so a mistyped area is a usage
// error that needs no connection. The drive information is read once, and both output forms draw
// on that same reading. The single argument is taken unchecked because the command table demands
// exactly one.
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
    // Returning from this branch keeps the plain lines out of the JSON output.
    if (context.Json()) {
        JsonWriter json;
        json.BeginObject()
            .Key("area")
            .String(*area == DeviceArea::System ? "C" : "D")
            .Key("total_bytes")
            .Number(info.TotalBytes())
            .Key("used_bytes")
            .Number(info.UsedBytes())
            .Key("free_bytes")
            .Number(info.FreeBytes())
            .EndObject();
        context.Out() << json.Text();
        return kExitSuccess;
    }
    context.Out() << "total " << info.TotalBytes() << '\n'
                  << "used " << info.UsedBytes() << '\n'
                  << "free " << info.FreeBytes() << '\n';
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
