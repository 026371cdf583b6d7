// SPDX-License-Identifier: MIT
#pragma once

// Recorder names as they become PC names.

#include <string>
#include <string_view>

namespace kemo::import {

// A device name (code-page bytes) as the UTF-8 name its PC copy takes: bytes the code page
// cannot decode written as <HH>, the form kemoctl shows and takes them in.
std::string PcNameOf(std::string_view deviceName, int codePage);

// Whether a UTF-8 name stays inside the folder it is put in: not empty, not "." or "..", no
// slash or backslash, no control character.
bool IsPcSafeName(std::string_view name);

// "name (N).ext" for N >= 2, the number before the extension so the file still opens with
// its program; a leading dot is no extension.
std::string NumberedName(std::string_view name, int number);

}  // namespace kemo::import
