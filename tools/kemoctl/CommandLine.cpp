// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <algorithm>
#include <string_view>

#include "tools/common/RecorderOptions.h"

namespace kemo::kemoctl {
namespace {

enum class OptionId {
    Help,
    Version,
    Quiet,
    Json,
    Emulated,
    Trace,
    CodePage,
    Replace,
    SkipExisting,
    Recursive
};

struct OptionSpec {
    OptionId id;
    std::string_view longName;   // with its dashes
    char shortName;              // 0 for none
    std::string_view valueName;  // empty for a flag
    unsigned onlyFor;            // CommandOption bits of the commands that take it; 0: all
    std::string_view help;
};

constexpr OptionSpec kOptions[] = {
    {OptionId::Emulated, "--emulated", 0, "DIR", 0,
     "talk to an emulated recorder kept in DIR (DIR/C, DIR/D)"},
    {OptionId::Trace, "--trace", 0, "FILE", 0, "write every channel call to FILE"},
    {OptionId::CodePage, "--codepage", 0, "N", 0,
     "code page of names on the recorder (default: from the locale)"},
    {OptionId::Quiet, "--quiet", 'q', "", 0, "no progress bars and no notes"},
    {OptionId::Json, "--json", 0, "", kOptionJson,
     "one JSON document on stdout: sizes in bytes, times in ISO 8601"},
    {OptionId::Help, "--help", 'h', "", 0, "the usage, or with a command its usage"},
    {OptionId::Version, "--version", 'V', "", 0, "the version"},
    {OptionId::Replace, "--replace", 0, "", kOptionReplace,
     "replace a file already there (for put also one its cut name lands on)"},
    {OptionId::SkipExisting, "--skip-existing", 0, "", kOptionReplace,
     "keep a file already there and go on with the others"},
    {OptionId::Recursive, "--recursive", 'r', "", kOptionRecursive,
     "copy folders with all they hold"},
};

const OptionSpec* FindLong(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.longName == name) {
            return &spec;
        }
    }
    return nullptr;
}

const OptionSpec* FindShort(char name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.shortName != 0 && spec.shortName == name) {
            return &spec;
        }
    }
    return nullptr;
}

// "  --emulated DIR" or "  -q, --quiet", padded to the column of the help texts.
std::string OptionLine(const OptionSpec& spec) {
    std::string left = "  ";
    if (spec.shortName != 0) {
        left += '-';
        left += spec.shortName;
        left += ", ";
    }
    left += spec.longName;
    if (!spec.valueName.empty()) {
        left += ' ';
        left += spec.valueName;
    }
    left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
    left += spec.help;
    left += '\n';
    return left;
}

class Parser {
public:
    explicit Parser(std::span<const std::string> arguments) : m_arguments(arguments) {}

    CommandLineParse Run() {
        bool optionsEnded = false;
        for (m_next = 0; m_next < m_arguments.size();) {
            const std::string& word = m_arguments[m_next++];
            if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
                if (!Positional(word)) {
                    return Failed();
                }
            } else if (word == "--") {
                optionsEnded = true;
            } else if (!(word[1] == '-' ? LongOption(word) : ShortOptions(word))) {
                return Failed();
            }
            if (m_line.help || m_line.version) {
                // Whatever else the line holds, the user asked for the text.
                return {std::move(m_line), {}};
            }
        }
        if (m_line.command == nullptr) {
            m_error = "no command given";
            return Failed();
        }
        const std::size_t count = m_line.arguments.size();
        if (count < m_line.command->minArguments || count > m_line.command->maxArguments) {
            m_error = "wrong number of arguments for '" + std::string(m_line.command->name) +
                      "'; usage: " + CommandUsageLine(*m_line.command);
            return Failed();
        }
        if (m_line.replace && m_line.skipExisting) {
            m_error = "options '--replace' and '--skip-existing' exclude each other";
            return Failed();
        }
        for (const OptionSpec* spec : m_commandOptions) {
            if ((spec->onlyFor & m_line.command->options) == 0) {
                m_error = "option '" + std::string(spec->longName) + "' does not apply to '" +
                          std::string(m_line.command->name) + "'";
                return Failed();
            }
        }
        return {std::move(m_line), {}};
    }

private:
    CommandLineParse Failed() { return {std::nullopt, std::move(m_error)}; }

    bool Positional(const std::string& word) {
        if (m_line.command != nullptr) {
            m_line.arguments.push_back(word);
            return true;
        }
        m_line.command = FindCommand(word);
        if (m_line.command == nullptr) {
            m_error = "unknown command '" + word + "'";
            return false;
        }
        return true;
    }

    bool LongOption(const std::string& word) {
        // "--option value" and "--option=value" mean the same.
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const OptionSpec* spec = FindLong(name);
        if (spec == nullptr && m_line.command != nullptr &&
            (m_line.command->options & kOptionsOfItsOwn) != 0) {
            m_line.arguments.push_back(word);
            return true;
        }
        if (spec == nullptr) {
            m_error = "unknown option '" + name + "'";
            return false;
        }
        if (spec->valueName.empty()) {
            if (equals != std::string::npos) {
                m_error = "option '" + name + "' takes no value";
                return false;
            }
            return Apply(*spec, {});
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (m_next < m_arguments.size()) {
            value = m_arguments[m_next++];
        }
        if (value.empty()) {
            m_error = "option '" + name + "' needs a value";
            return false;
        }
        return Apply(*spec, value);
    }

    // Only flags have a short form, so "-qr" is two flags.
    bool ShortOptions(const std::string& word) {
        for (std::size_t i = 1; i < word.size(); ++i) {
            const OptionSpec* spec = FindShort(word[i]);
            if (spec == nullptr) {
                m_error = "unknown option '-" + word.substr(i, 1) + "'";
                return false;
            }
            if (!Apply(*spec, {})) {
                return false;
            }
        }
        return true;
    }

    bool Apply(const OptionSpec& spec, const std::string& value) {
        if (spec.onlyFor != 0) {
            m_commandOptions.push_back(&spec);
        }
        switch (spec.id) {
            case OptionId::Help:
                m_line.help = true;
                break;
            case OptionId::Version:
                m_line.version = true;
                break;
            case OptionId::Quiet:
                m_line.quiet = true;
                break;
            case OptionId::Json:
                m_line.json = true;
                break;
            case OptionId::Replace:
                m_line.replace = true;
                break;
            case OptionId::SkipExisting:
                m_line.skipExisting = true;
                break;
            case OptionId::Recursive:
                m_line.recursive = true;
                break;
            case OptionId::Emulated:
                m_line.emulatedRoot = value;
                break;
            case OptionId::Trace:
                m_line.traceFile = value;
                break;
            case OptionId::CodePage:
                m_line.codePage = tools::ParseCodePage(value);
                if (!m_line.codePage) {
                    m_error = "unsupported code page '" + value + "'";
                    return false;
                }
                break;
        }
        return true;
    }

    std::span<const std::string> m_arguments;
    std::size_t m_next = 0;
    CommandLine m_line;
    std::vector<const OptionSpec*> m_commandOptions;  // checked once the command is known
    std::string m_error;
};

}  // namespace

CommandLineParse ParseCommandLine(std::span<const std::string> arguments) {
    return Parser(arguments).Run();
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

std::string CommandUsageText(const CommandEntry& command) {
    std::string text = "usage: " + CommandUsageLine(command) + "\n";
    text += command.summary;
    text += "\n";
    std::string own;
    for (const OptionSpec& spec : kOptions) {
        if ((spec.onlyFor & command.options) != 0) {
            own += OptionLine(spec);
        }
    }
    if (!own.empty()) {
        text += "\noptions of " + std::string(command.name) + ":\n" + own;
    }
    text += "\nthe options of every command: kemoctl --help\n";
    return text;
}

std::string VersionText() {
    return std::string("kemoctl ") + KEMO_VERSION_TEXT + '\n';
}

std::string UsageText() {
    std::string text =
        "usage: kemoctl [options] COMMAND ARGS...\n"
        "       kemoctl --help | --version | COMMAND --help\n"
        "\n"
        "options (also written --option=VALUE; '--' ends the options):\n";
    for (const OptionSpec& spec : kOptions) {
        if (spec.onlyFor == 0) {
            text += OptionLine(spec);
        }
    }
    std::string own;
    for (const OptionSpec& spec : kOptions) {
        if (spec.onlyFor != 0) {
            own += OptionLine(spec);
        }
    }
    if (!own.empty()) {
        text += "\noptions of some commands (see kemoctl COMMAND --help):\n" + own;
    }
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
