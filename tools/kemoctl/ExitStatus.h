// SPDX-License-Identifier: MIT
#pragma once

namespace kemo::kemoctl {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the command ran and failed; one line on stderr says why
inline constexpr int kExitUsage = 2;    // the command line itself is wrong

}  // namespace kemo::kemoctl
