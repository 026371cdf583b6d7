// SPDX-License-Identifier: MIT
#pragma once

// Path helpers shared by both sides. They take the separator from the path itself: device
// paths use backslashes (C:\VOICE\2007), PC paths the native slash (/home/user/Music).

#include <QString>

namespace kemo::app {

QChar SeparatorOf(const QString& path);

// Appends the path's separator unless it already ends with one.
QString EnsureTrailingBackslash(const QString& path);
// Drops one trailing separator, then everything from the last separator on; empty when there
// is none. C:\A\B\ and C:\A\B give C:\A, C:\A gives C:, C:\ gives an empty string; /a/b gives
// /a and /a gives / (the root stays a folder).
QString ParentFolder(const QString& path);
// A drive root (C:\) or / is returned whole; otherwise one trailing separator is dropped and
// what follows the last separator is returned. C:\A\B\ gives B.
QString LastPathComponent(const QString& path);
// The folder of the running program, with a trailing slash.
QString ProgramFolder();

}  // namespace kemo::app
