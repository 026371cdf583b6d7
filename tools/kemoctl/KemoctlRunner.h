// SPDX-License-Identifier: MIT
#pragma once

// The whole tool behind main: parses the command line, sets up the wire code page, the
// emulated recorder and the trace, runs the command and leaves the link closed.

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace kemo::kemoctl {

// arguments excludes the program name; in stands for standard input ("-" as a PC file). The
// progress bar is drawn only when stderrIsTerminal.
int RunKemoctl(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
               std::ostream& err, bool stderrIsTerminal);

}  // namespace kemo::kemoctl
