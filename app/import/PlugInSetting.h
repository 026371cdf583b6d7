// SPDX-License-Identifier: MIT
#pragma once

// "When the recorder is plugged in", kept in the profile: do nothing, ask (the bar in the
// window), or import at once.

namespace kemo::app {

enum class PlugInAction { Nothing = 0, Ask = 1, ImportAtOnce = 2 };

// Ask when the profile holds nothing, or nothing it knows.
PlugInAction ReadPlugInAction();
void WritePlugInAction(PlugInAction action);

}  // namespace kemo::app
