// SPDX-License-Identifier: MIT
#pragma once

// The program's profile: the settings it keeps for the user across restarts.

#include <QSettings>

namespace kemo::app {

inline QSettings ProgramProfile() {
    return QSettings(QStringLiteral("KEMO"), QStringLiteral("JOQ File Manager"));
}

}  // namespace kemo::app
