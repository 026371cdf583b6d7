// SPDX-License-Identifier: MIT
#pragma once

// kemo-mount [--emulated DIR] [--trace FILE] [--codepage N] [-f] [-s] [-d] [-o OPTIONS]
//            MOUNTPOINT
// kemo-mount --help | --version

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/common/RecorderOptions.h"

namespace kemo::mount {

struct MountCommandLine {
    bool help = false;
    bool version = false;
    tools::RecorderOptions recorder;
    bool foreground = false;
    bool singleThreaded = false;
    bool debug = false;
    std::vector<std::string> fuseOptions;  // each -o value, in order
    std::string mountPoint;
};

struct MountCommandLineParse {
    std::optional<MountCommandLine> commandLine;
    std::string error;  // why there is none
};

// arguments excludes the program name.
MountCommandLineParse ParseMountCommandLine(std::span<const std::string> arguments);

std::string MountUsageText();
std::string MountVersionText();

}  // namespace kemo::mount
