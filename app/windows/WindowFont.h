// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace kemo::app {

// The font of the small windows' text lines: the desktop's sans-serif at 12 pixels, normal
// weight. Korean and Japanese come from the desktop's fallback fonts.
QFont SmallWindowFont();

}  // namespace kemo::app
