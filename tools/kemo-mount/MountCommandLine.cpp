// SPDX-License-Identifier: MIT
#include "MountCommandLine.h"

namespace kemo::mount {

// Turns the arguments of kemo-mount into a MountCommandLine, or into an error text without one.
// The loop runs from left to right, and --help or --version ends it with success at once, so a
// missing mount point or a later mistake does not matter, while an earlier mistake is reported.
// Dashed options the mount does not know go to TakeRecorderOption, which may move the index past a
// value. MountUsageText likewise takes its lines on those options from RecorderOptionsHelp.
MountCommandLineParse ParseMountCommandLine(std::span<const std::string> arguments) {
    MountCommandLine line;
    std::optional<std::string> mountPoint;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            return {line, {}};
        }
        if (argument == "--version" || argument == "-V") {
            line.version = true;
            return {line, {}};
        }
        if (argument == "-f") {
            line.foreground = true;
        } else if (argument == "-s") {
            line.singleThreaded = true;
        } else if (argument == "-d") {
            // The library's debug output goes to the terminal, so -d stays in the foreground.
            line.debug = true;
            line.foreground = true;
        } else if (argument.rfind("-o", 0) == 0) {
            // Covers "-oro" and "-o ro": the first leaves "ro" here, the second leaves nothing and
            // takes the next argument, stepping i so that it is not read again as the mount point.
            std::string value = argument.substr(2);
            if (value.empty() && i + 1 < arguments.size()) {
                value = arguments[++i];
            }
            if (value.empty()) {
                return {std::nullopt, "option '-o' needs a value"};
            }
            // Kept whole, so "ro,allow_other" is one element.
            line.fuseOptions.push_back(value);
        } else if (argument.rfind("-", 0) == 0 && argument.size() > 1) {
            // A lone "-" is too short for this branch and counts as a mount point.
            std::string error;
            const tools::OptionTaken taken =
                tools::TakeRecorderOption(arguments, i, line.recorder, error);
            if (taken == tools::OptionTaken::Failed) {
                return {std::nullopt, error};
            }
            if (taken == tools::OptionTaken::NotOurs) {
                // Cut at the '=', so "--colour=red" is reported as "--colour".
                return {std::nullopt,
                        "unknown option '" + argument.substr(0, argument.find('=')) + "'"};
            }
        } else if (mountPoint) {
            return {std::nullopt, "more than one mount point given"};
        } else {
            mountPoint = argument;
        }
    }
    // Checked only after the loop, because the mount point may stand before, between or after the
    // options.
    if (!mountPoint) {
        return {std::nullopt, "no mount point given"};
    }
    line.mountPoint = *mountPoint;
    return {std::move(line), {}};
}

std::string MountUsageText() {
    std::string text =
        "usage: kemo-mount [--emulated DIR] [--trace FILE] [--codepage N] [-f] [-s] [-d]\n"
        "                  [-o OPTIONS] MOUNTPOINT\n"
        "       kemo-mount --help | --version\n"
        "\n"
        "Shows the recorder as a folder: MOUNTPOINT/C is its system storage, MOUNTPOINT/D its\n"
        "SD card while one is in. fusermount3 -u MOUNTPOINT unmounts it.\n"
        "\n"
        "options (also written --option=VALUE):\n";
    text += tools::RecorderOptionsHelp();
    text +=
        "  -f              stay in the foreground\n"
        "  -s              answer one call at a time\n"
        "  -d              show every call of the file system (stays in the foreground)\n"
        "  -o OPTIONS      mount options passed on to FUSE (such as allow_other, ro)\n";
    return text;
}

std::string MountVersionText() {
    return std::string("kemo-mount ") + KEMO_VERSION_TEXT + '\n';
}

}  // namespace kemo::mount
