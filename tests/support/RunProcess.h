// SPDX-License-Identifier: MIT
#pragma once

// Runs another program to its end, as a shell would beside the test, and gives back its exit
// status and what it wrote.

#include <string>
#include <vector>

namespace kemo::test {

struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;

    std::vector<std::string> ErrLines() const;
};

// Runs argv (the program's path first) to its end, its stdout and stderr collected; status is
// the exit code, 128 + signal for a signal. input is its standard input, which then ends.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& input = {});

}  // namespace kemo::test
