// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace kemo::tools {

// The value of the long option at arguments[i], "--option=VALUE" or "--option VALUE": in the
// second form i moves onto the value. Empty when there is none.
std::string LongOptionValue(std::span<const std::string> arguments, std::size_t& i);

}  // namespace kemo::tools
