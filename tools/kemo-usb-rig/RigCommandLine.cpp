// SPDX-License-Identifier: MIT
#include "RigCommandLine.h"

#include <charconv>

namespace kemo::rig {
namespace {

// Turns the argument list into either a filled RigCommandLine or an error text, never both.
// ParseRigCommandLine() moves one index forward through the options, DIR, "--" and the command,
// and the first mistake ends the parse through Error(). Whether DIR or the command exists is not
// looked at here.
RigCommandLineParse Error(std::string message) {
    return RigCommandLineParse{std::nullopt, std::move(message)};
}

}  // namespace

RigCommandLineParse ParseRigCommandLine(std::span<const std::string> arguments) {
    RigCommandLine line;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            // Help ends the parse at once, so storage and command are still empty here and the
            // caller must test help before using them.
            return RigCommandLineParse{line, {}};
        }
        if (argument == "--claimed") {
            line.claimed = true;
        } else if (argument == "--pull-after-bytes") {
            if (i + 1 >= arguments.size()) {
                return Error("--pull-after-bytes needs a byte count");
            }
            const std::string& count = arguments[++i];
            std::uint64_t bytes = 0;
            // from_chars takes no sign or leading space and reports overflow. The end check
            // refuses a tail: "12k" stops at the k and fails.
            const auto [end, failure] =
                std::from_chars(count.data(), count.data() + count.size(), bytes);
            if (failure != std::errc() || end != count.data() + count.size()) {
                return Error("'" + count + "' is not a byte count");
            }
            line.pullAfterBytes = bytes;
        } else if (argument.starts_with("--") && argument != "--") {
            return Error("unknown option '" + argument + "'");
        } else {
            break;
        }
    }
    if (i >= arguments.size() || arguments[i] == "--") {
        return Error("the recorder's storage folder DIR is missing");
    }
    line.storage = arguments[i++];
    if (i >= arguments.size() || arguments[i] != "--") {
        return Error("'--' and the command to run are missing");
    }
    ++i;
    if (i >= arguments.size()) {
        return Error("the command to run is missing");
    }
    // For "--claimed d -- ls -l" the loop stops at i = 1, d becomes the storage and i is 3 here,
    // so the command is "ls -l". The command's own options are copied unread, even another "--".
    line.command.assign(arguments.begin() + static_cast<long>(i), arguments.end());
    return RigCommandLineParse{line, {}};
}

std::string RigUsageText() {
    return "usage: kemo-usb-rig [--pull-after-bytes N] [--claimed] DIR -- COMMAND [ARGS...]\n"
           "Runs COMMAND with an emulated recorder, its storage in DIR, plugged into a USB port\n"
           "that only COMMAND sees: libusb finds it as a real device (umockdev).\n"
           "  --pull-after-bytes N  pull the cable after N bytes have moved\n"
           "  --claimed             another process holds the recorder's interface\n"
           "While COMMAND runs, SIGUSR1 to the rig (its pid is in KEMO_USB_RIG_PID) pulls the\n"
           "cable and SIGUSR2 plugs the recorder in again.\n"
           "Exit status: COMMAND's; 77 when umockdev cannot run here; 2 for a wrong command "
           "line.\n";
}

}  // namespace kemo::rig
