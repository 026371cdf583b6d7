// SPDX-License-Identifier: MIT
#pragma once

// One file moved by the link, with its progress line labelled for the user.

#include <cstdint>
#include <string>
#include <string_view>

#include "CommandContext.h"
#include "link/LinkStatus.h"

namespace kemo::kemoctl {

// PC to recorder (the link's download) of a file of size bytes.
LinkStatus SendFile(CommandContext& context, const std::string& pcPath, std::string_view wirePath,
                    std::uint32_t size, std::string_view label);
// Recorder to PC (the link's upload); bytes tells how many came over.
LinkStatus ReceiveFile(CommandContext& context, const std::string& pcPath,
                       std::string_view wirePath, std::string_view label, std::uint64_t& bytes);

}  // namespace kemo::kemoctl
