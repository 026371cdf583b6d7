// SPDX-License-Identifier: MIT
// check: is a recorder attached and does it answer the handshake.
#include "Commands.h"
#include "ExitStatus.h"

namespace kemo::kemoctl {

int RunCheck(CommandContext& context, CommandArguments /*arguments*/) {
    if (!context.Attach()) {
        return kExitFailure;
    }
    context.Out() << "recorder attached\n";
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
