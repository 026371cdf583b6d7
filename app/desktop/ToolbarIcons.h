// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QString>

namespace kemo::app {

// The toolbar pictures "rename", "folder-new", "delete", "folder-up", "download", "upload",
// "sdcard", "firmware", "connect" (the recorder answers), "connect-off" (it does not): the icon
// theme's where it has one, else the program's own.
// The disabled look comes from the style. Empty for other names.
QIcon ToolbarIcon(const QString& name);

// The program's own picture: scalable, drawn to read on light and dark toolbars alike.
QIcon OwnToolbarIcon(const QString& name);

}  // namespace kemo::app
