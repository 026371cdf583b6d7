// SPDX-License-Identifier: MIT
#pragma once

// kemoctl [--emulated DIR] [--trace FILE] [--codepage N] COMMAND ARGS...
// Options come before the command; everything after it belongs to the command.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CommandTable.h"

namespace kemo::kemoctl {

struct CommandLine {
    bool help = false;
    std::optional<std::string> emulatedRoot;
    std::optional<std::string> traceFile;
    std::optional<int> codePage;
    const CommandEntry* command = nullptr;  // set unless help
    std::vector<std::string> arguments;
};

struct CommandLineParse {
    std::optional<CommandLine> commandLine;
    std::string error;  // why there is no command line
};

// arguments excludes the program name.
CommandLineParse ParseCommandLine(std::span<const std::string> arguments);

std::string UsageText();
// "kemoctl [options] NAME ARGS" for one command.
std::string CommandUsageLine(const CommandEntry& command);

}  // namespace kemo::kemoctl
