// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "MountRunner.h"

// Passes on the words after the program name and exits with the status that comes back.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return kemo::mount::RunKemoMount(arguments);
}
