// SPDX-License-Identifier: MIT
#pragma once

// KEMO's command line: KEMO [--emulated DIR] [--trace FILE] [FILE...], KEMO --help | --version.

#include <QString>
#include <QStringList>

#include "ZLDApp.h"

namespace kemo::app {

struct StartCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    StartOptions options;  // for Run
    QString text;          // the help or version text, or why the line is wrong
};

// arguments includes the program name, as QCoreApplication::arguments() gives it.
StartCommandLine ParseStartCommandLine(const QStringList& arguments);

// The arguments less the options Qt's application object takes for itself (-platform NAME,
// -style=NAME, -reverse, ...), so that the line can be judged before that object, and with it
// a display, exists.
QStringList WithoutToolkitOptions(const QStringList& arguments);

}  // namespace kemo::app
