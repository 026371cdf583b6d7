// SPDX-License-Identifier: MIT
#pragma once

// Starting the command under test with its own environment, and how it ended.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace kemo::rig {

// Forks and runs command (found on PATH) with these variables set (an empty value unsets
// one) and the signal mask of before the rig blocked its own. -1 when no process started.
pid_t StartChild(const std::vector<std::string>& command,
                 const std::map<std::string, std::string>& environment,
                 const void* originalSignalMask);

// The exit status a shell would report for a waitpid status: the code, or 128 + signal.
int ExitCodeOf(int waitStatus);

}  // namespace kemo::rig
