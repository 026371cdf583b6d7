// SPDX-License-Identifier: MIT
#pragma once

// The entries of the folder a device path names an entry in, read before the path is used:
// so that a name the recorder listed goes back as listed, and a cut name is known to land on
// another entry before anything is sent.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemo::kemoctl {

// The names (code-page bytes, without "." and "..") listed in the folder of wirePath; nothing
// when that folder cannot be listed (the command itself then says what is wrong).
std::optional<std::vector<std::string>> ListParentFolder(std::string_view wirePath);

// The last name of a device path and the path before it (ending in its separator).
std::string_view LastName(std::string_view wirePath);
std::string_view FolderPart(std::string_view wirePath);

}  // namespace kemo::kemoctl
