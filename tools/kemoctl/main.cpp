// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "KemoctlRunner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = kemo::kemoctl::RunKemoctl(arguments, std::cin, std::cout, std::cerr,
                                                 ::isatty(STDERR_FILENO) == 1);
    std::cout.flush();
    return status;
}
