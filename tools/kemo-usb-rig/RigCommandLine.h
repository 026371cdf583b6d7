// SPDX-License-Identifier: MIT
#pragma once

// kemo-usb-rig [--pull-after-bytes N] [--claimed] DIR -- COMMAND [ARGS...]

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kemo::rig {

struct RigCommandLine {
    std::filesystem::path storage;  // the emulated recorder's DIR
    std::vector<std::string> command;
    std::optional<std::uint64_t> pullAfterBytes;
    bool claimed = false;  // another process holds the recorder's interface
    bool help = false;
};

struct RigCommandLineParse {
    std::optional<RigCommandLine> commandLine;
    std::string error;  // set when commandLine is empty
};

// The arguments after the program name.
RigCommandLineParse ParseRigCommandLine(std::span<const std::string> arguments);

std::string RigUsageText();

}  // namespace kemo::rig
