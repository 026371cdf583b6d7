// SPDX-License-Identifier: MIT
#pragma once

// import [FOLDER...] [--to DIR] [--dry-run] [--delete-after [--yes]] [--notify]

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kemo::kemoctl {

struct ImportOptions {
    std::vector<std::string> folders;  // UTF-8 device folders; empty: the recording folders
    std::optional<std::string> destination;
    bool dryRun = false;
    bool deleteAfter = false;
    bool yes = false;
    bool notify = false;
};

struct ImportOptionsParse {
    std::optional<ImportOptions> options;
    std::string error;  // why there are none
};

ImportOptionsParse ParseImportOptions(std::span<const std::string> arguments);

}  // namespace kemo::kemoctl
