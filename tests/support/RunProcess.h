// SPDX-License-Identifier: MIT
#pragma once

// Runs another program to its end, as a shell would beside the test, and gives back its exit
// status and what it wrote.

#include <optional>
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
// the exit code, 128 + signal for a signal. With input, that is its whole standard input (a
// pipe that ends after it); without, it has the test's.
ProcessRun RunProcess(const std::vector<std::string>& argv,
                      const std::optional<std::string>& input = std::nullopt);

}  // namespace kemo::test
