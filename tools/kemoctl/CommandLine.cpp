// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include "tools/common/RecorderOptions.h"

namespace kemo::kemoctl {

CommandLineParse ParseCommandLine(std::span<const std::string> arguments) {
    CommandLine line;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            return {line, {}};
        }
        if (argument == "--version") {
            line.version = true;
            return {line, {}};
        }
        if (argument.rfind("--", 0) != 0) {
            break;
        }
        std::string error;
        if (tools::TakeRecorderOption(arguments, i, line.recorder, error) !=
            tools::OptionTaken::Taken) {
            return {std::nullopt, error.empty() ? "unknown option '" +
                                                      argument.substr(0, argument.find('=')) + "'"
                                                : error};
        }
    }
    if (i >= arguments.size()) {
        return {std::nullopt, "no command given"};
    }
    line.command = FindCommand(arguments[i]);
    if (line.command == nullptr) {
        return {std::nullopt, "unknown command '" + arguments[i] + "'"};
    }
    line.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
    const std::size_t count = line.arguments.size();
    if (count < line.command->minArguments || count > line.command->maxArguments) {
        return {std::nullopt, "wrong number of arguments for '" + std::string(line.command->name) +
                                  "'; usage: " + CommandUsageLine(*line.command)};
    }
    return {std::move(line), {}};
}

std::string CommandUsageLine(const CommandEntry& command) {
    std::string usage = "kemoctl [options] ";
    usage += command.name;
    if (!command.arguments.empty()) {
        usage += ' ';
        usage += command.arguments;
    }
    return usage;
}

std::string VersionText() {
    return std::string("kemoctl ") + KEMO_VERSION_TEXT + '\n';
}

std::string UsageText() {
    std::string text =
        "usage: kemoctl [--emulated DIR] [--trace FILE] [--codepage N] COMMAND ARGS...\n"
        "       kemoctl --help | --version\n"
        "\n"
        "options (also written --option=VALUE):\n";
    text += tools::RecorderOptionsHelp();
    text += "\ncommands:\n";
    for (const CommandEntry& command : AllCommands()) {
        std::string left = "  ";
        left += command.name;
        if (!command.arguments.empty()) {
            left += ' ';
            left += command.arguments;
        }
        left.resize(std::max<std::size_t>(left.size() + 2, 28), ' ');
        text += left;
        text += command.summary;
        text += '\n';
    }
    return text;
}

}  // namespace kemo::kemoctl
