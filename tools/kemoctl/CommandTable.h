// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

#include "Commands.h"

namespace kemo::kemoctl {

// Options that only some commands take; the others refuse them as a usage error.
enum CommandOption : unsigned {
    kOptionJson = 1u << 0,
    // The command reads long options of its own among its arguments: those the tool does not
    // know reach it as arguments.
    kOptionsOfItsOwn = 1u << 1,
    // --replace and --skip-existing: what becomes of a target that is already there.
    kOptionReplace = 1u << 2,
    kOptionRecursive = 1u << 3,  // -r: folders too
};

inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

struct CommandEntry {
    std::string_view name;
    std::string_view arguments;  // as the usage text shows them
    std::string_view summary;
    std::size_t minArguments;
    std::size_t maxArguments;  // kAnyNumber for no limit
    int (*run)(CommandContext&, CommandArguments);
    unsigned options = 0;  // CommandOption bits
};

std::span<const CommandEntry> AllCommands();
// Null for an unknown name.
const CommandEntry* FindCommand(std::string_view name);

}  // namespace kemo::kemoctl
