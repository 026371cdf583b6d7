// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace kemo::import {

// Makes a rename or a new file inside the folder last through a power cut.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace kemo::import
