// SPDX-License-Identifier: MIT
#pragma once

// The program's profile: the settings it keeps for the user across restarts.

#include <QSettings>

namespace kemo::app {

// The profile where the desktop keeps it. Where something other than a regular file of bounded
// size stands there (a pipe would hold the program at the first read), that is said once and
// left as it is, and this session keeps its settings in a private file of its own instead.
QSettings ProgramProfile();

}  // namespace kemo::app
