// SPDX-License-Identifier: MIT
#pragma once

// The folders a test works in: its own temporary folder and an emulated recorder's.

#include <filesystem>
#include <string>

namespace kemo::test {

// A new empty folder under `under` named prefix-XXXXXX. When none can be made, a failure and
// that name unmade, so that removing it at the end removes nothing else.
std::filesystem::path MakeTemporaryFolder(
    const std::string& prefix,
    const std::filesystem::path& under = std::filesystem::temp_directory_path());

// An emulated recorder's folder with area C, on real time kept short: pending commands answer
// almost at once, downloads drain fast.
void MakeQuickRecorder(const std::filesystem::path& recorder);

}  // namespace kemo::test
