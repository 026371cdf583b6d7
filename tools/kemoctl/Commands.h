// SPDX-License-Identifier: MIT
#pragma once

// The commands. Each gets exactly the arguments after its name, already counted against the
// command table, and returns the exit status.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "CommandContext.h"

namespace kemo::kemoctl {

using CommandArguments = std::span<const std::string>;

int RunCheck(CommandContext& context, CommandArguments arguments);
int RunInfo(CommandContext& context, CommandArguments arguments);
int RunDf(CommandContext& context, CommandArguments arguments);
int RunLs(CommandContext& context, CommandArguments arguments);
// ls's output for listing data already received: a line per entry, then a failure line if
// entries were left out for their names or the data carries fewer than the count.
int PrintListing(CommandContext& context, std::string_view folder,
                 std::span<const std::uint8_t> listing, std::uint32_t count);
int RunPut(CommandContext& context, CommandArguments arguments);
int RunGet(CommandContext& context, CommandArguments arguments);
// put and get of several files, or of folders with -r, into the folder the last argument
// names, over one connection.
int RunPutBatch(CommandContext& context, CommandArguments arguments);
int RunGetBatch(CommandContext& context, CommandArguments arguments);
int RunImport(CommandContext& context, CommandArguments arguments);
int RunMkdir(CommandContext& context, CommandArguments arguments);
int RunRmdir(CommandContext& context, CommandArguments arguments);
int RunRm(CommandContext& context, CommandArguments arguments);
int RunMv(CommandContext& context, CommandArguments arguments);
int RunFormat(CommandContext& context, CommandArguments arguments);
int RunFirmware(CommandContext& context, CommandArguments arguments);

}  // namespace kemo::kemoctl
