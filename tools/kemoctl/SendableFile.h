// SPDX-License-Identifier: MIT
#pragma once

// A PC file about to be sent to the recorder, checked before anything goes on the wire so the
// failure line can say exactly what is wrong with it.

#include <cstdint>
#include <optional>
#include <string>

#include "CommandContext.h"

namespace kemo::kemoctl {

// The file's size when it is a readable, non-empty regular file that fits the recorder's
// 32-bit size word; else nothing after a failure line naming the file as shownName (the path
// when empty).
std::optional<std::uint32_t> CheckSendableFile(CommandContext& context, const std::string& path,
                                               const std::string& shownName = {});

}  // namespace kemo::kemoctl
