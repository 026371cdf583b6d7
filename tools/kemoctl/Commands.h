// SPDX-License-Identifier: MIT
#pragma once

// The commands. Each gets exactly the arguments after its name, already counted against the
// command table, and returns the exit status.

#include <span>
#include <string>

#include "CommandContext.h"

namespace kemo::kemoctl {

using CommandArguments = std::span<const std::string>;

int RunCheck(CommandContext& context, CommandArguments arguments);
int RunInfo(CommandContext& context, CommandArguments arguments);
int RunDf(CommandContext& context, CommandArguments arguments);
int RunLs(CommandContext& context, CommandArguments arguments);
int RunPut(CommandContext& context, CommandArguments arguments);
int RunGet(CommandContext& context, CommandArguments arguments);
int RunMkdir(CommandContext& context, CommandArguments arguments);
int RunRmdir(CommandContext& context, CommandArguments arguments);
int RunRm(CommandContext& context, CommandArguments arguments);
int RunMv(CommandContext& context, CommandArguments arguments);
int RunFormat(CommandContext& context, CommandArguments arguments);
int RunFirmware(CommandContext& context, CommandArguments arguments);

}  // namespace kemo::kemoctl
