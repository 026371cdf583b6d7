// SPDX-License-Identifier: MIT
#pragma once

// The desktop notification after an import that brought recordings, for an import run
// without the window (on plug-in): "N new recordings imported", whose action opens the folder.
// Sent through notify-send, which returns when the notification is closed or its action
// chosen; where notify-send is missing nothing is shown.

#include <cstddef>
#include <filesystem>

namespace kemo::kemoctl {

void SendImportNotice(std::size_t count, const std::filesystem::path& folder);

}  // namespace kemo::kemoctl
