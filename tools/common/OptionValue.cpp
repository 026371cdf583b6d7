// SPDX-License-Identifier: MIT
#include "OptionValue.h"

namespace kemo::tools {

// An equals sign wins even with nothing after it: "--option=" gives an empty value and leaves i
// where it is.
std::string LongOptionValue(std::span<const std::string> arguments, std::size_t& i) {
    const std::string& argument = arguments[i];
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
        return argument.substr(equals + 1);
    }
    if (i + 1 < arguments.size()) {
        return arguments[++i];
    }
    return {};
}

}  // namespace kemo::tools
