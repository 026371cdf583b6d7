// SPDX-License-Identifier: MIT
// check: is a recorder attached and does it answer the handshake.
#include "Commands.h"
#include "ExitStatus.h"
#include "JsonWriter.h"

namespace kemo::kemoctl {

int RunCheck(CommandContext& context, CommandArguments /*arguments*/) {
    if (!context.Attach()) {
        return kExitFailure;
    }
    if (context.Json()) {
        context.Out() << JsonWriter().BeginObject().Key("attached").Bool(true).EndObject().Text();
    } else {
        context.Out() << "recorder attached\n";
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
