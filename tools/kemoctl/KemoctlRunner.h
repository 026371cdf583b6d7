// SPDX-License-Identifier: MIT
#pragma once

// The whole tool behind main: parses the command line, sets up the wire code page, the
// emulated recorder and the trace, runs the command and leaves the link closed.

#include <ostream>
#include <span>
#include <string>

namespace kemo::kemoctl {

// arguments excludes the program name. The progress bar is drawn only when stderrIsTerminal.
int RunKemoctl(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
               bool stderrIsTerminal);

}  // namespace kemo::kemoctl
