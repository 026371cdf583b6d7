// SPDX-License-Identifier: MIT
#pragma once

// kemoctl [OPTION...] COMMAND [OPTION | ARGUMENT]...
// kemoctl --help | --version;  kemoctl COMMAND --help
// Options go before or after the command, as "--option VALUE" or "--option=VALUE"; short flags
// may be bundled ("-qr"). "--" ends the options: every word after it is an argument, so a PC
// file may begin with a dash. A lone "-" is an argument too.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CommandTable.h"

namespace kemo::kemoctl {

struct CommandLine {
    bool help = false;  // the whole usage, or the command's when command is set
    bool version = false;
    bool quiet = false;         // no progress bars and no notes
    bool json = false;          // one JSON document on stdout
    bool replace = false;       // put may replace the entry its cut name lands on
    bool skipExisting = false;  // a file already there is kept, the others go
    bool recursive = false;     // folders go with all they hold
    std::optional<std::string> emulatedRoot;
    std::optional<std::string> traceFile;
    std::optional<int> codePage;
    const CommandEntry* command = nullptr;  // set unless help or version alone
    std::vector<std::string> arguments;
};

struct CommandLineParse {
    std::optional<CommandLine> commandLine;
    std::string error;  // why there is no command line
};

// arguments excludes the program name.
CommandLineParse ParseCommandLine(std::span<const std::string> arguments);

std::string UsageText();
// The usage line, the summary and the options of one command.
std::string CommandUsageText(const CommandEntry& command);
// "kemoctl VERSION"
std::string VersionText();
// "kemoctl [options] NAME ARGS" for one command.
std::string CommandUsageLine(const CommandEntry& command);
// The line that follows every usage error.
inline constexpr char kTryHelp[] = "Try 'kemoctl --help'";

}  // namespace kemo::kemoctl
