// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>

namespace kemo::mount {

// The whole tool: parses the command line, greets the recorder, mounts it and serves it until
// it is unmounted. Returns the exit status: 0, 1 after a failure line, 2 for a wrong command
// line. In the background the calling process returns once the mount is in place (or has
// failed), and the file system goes on in a child.
int RunKemoMount(std::span<const std::string> arguments);

}  // namespace kemo::mount
