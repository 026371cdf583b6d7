// SPDX-License-Identifier: MIT
#pragma once

// kemoctl [--emulated DIR] [--trace FILE] [--codepage N] COMMAND ARGS...
// kemoctl --help | --version
// Options come before the command, as "--option VALUE" or "--option=VALUE"; everything after
// the command belongs to it.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "tools/common/RecorderOptions.h"

namespace kemo::kemoctl {

struct CommandLine {
    bool help = false;
    bool version = false;
    tools::RecorderOptions recorder;
    const CommandEntry* command = nullptr;  // set unless help or version
    std::vector<std::string> arguments;
};

struct CommandLineParse {
    std::optional<CommandLine> commandLine;
    std::string error;  // why there is no command line
};

// arguments excludes the program name.
CommandLineParse ParseCommandLine(std::span<const std::string> arguments);

std::string UsageText();
// "kemoctl VERSION"
std::string VersionText();
// "kemoctl [options] NAME ARGS" for one command.
std::string CommandUsageLine(const CommandEntry& command);

}  // namespace kemo::kemoctl
