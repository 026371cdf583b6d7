// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QString>

namespace kemo::app {

// The program's own toolbar pictures, drawn at any size: "rename", "folder-new", "delete",
// "folder-up", "download", "upload", "sdcard", "firmware", "connect". Empty for other names.
QIcon ToolbarIcon(const QString& name);

}  // namespace kemo::app
