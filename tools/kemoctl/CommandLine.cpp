// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <charconv>

#include "link/DeviceText.h"

namespace kemo::kemoctl {
namespace {

std::optional<int> ParseCodePage(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value <= 0) {
        return std::nullopt;
    }
    // The text layer knows which code pages it can convert: an empty text tells without
    // converting anything.
    if (!ToDeviceText("", value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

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
        if (argument == "--replace") {
            line.replace = true;
            continue;
        }
        // "--option value" and "--option=value" mean the same.
        const std::size_t equals = argument.find('=');
        const std::string option = argument.substr(0, equals);
        if (option != "--emulated" && option != "--trace" && option != "--codepage") {
            return {std::nullopt, "unknown option '" + option + "'"};
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        }
        if (value.empty()) {
            return {std::nullopt, "option '" + option + "' needs a value"};
        }
        if (option == "--emulated") {
            line.emulatedRoot = value;
        } else if (option == "--trace") {
            line.traceFile = value;
        } else {
            line.codePage = ParseCodePage(value);
            if (!line.codePage) {
                return {std::nullopt, "unsupported code page '" + value + "'"};
            }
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
        "usage: kemoctl [--emulated DIR] [--trace FILE] [--codepage N] [--replace] COMMAND "
        "ARGS...\n"
        "       kemoctl --help | --version\n"
        "\n"
        "options (also written --option=VALUE):\n"
        "  --emulated DIR  talk to an emulated recorder kept in DIR (DIR/C, DIR/D)\n"
        "  --trace FILE    write every channel call to FILE\n"
        "  --codepage N    code page of names on the recorder (default: from the locale)\n"
        "  --replace       put may replace the entry its name lands on once cut to 38\n"
        "                  characters\n"
        "\n"
        "commands:\n";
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
