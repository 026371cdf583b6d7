// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "Commands.h"

namespace kemo::kemoctl {

struct CommandEntry {
    std::string_view name;
    std::string_view arguments;  // as the usage text shows them
    std::string_view summary;
    std::size_t minArguments;
    std::size_t maxArguments;
    int (*run)(CommandContext&, CommandArguments);
};

std::span<const CommandEntry> AllCommands();
// Null for an unknown name.
const CommandEntry* FindCommand(std::string_view name);

}  // namespace kemo::kemoctl
