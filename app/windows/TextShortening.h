// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kemo::app {

// Cuts UTF-8 text to about maxBytes for a window's narrow lines: text of at most maxBytes is
// left alone; longer text is cut after the character that reaches or passes byte maxBytes
// (never inside a character) and "..." is appended.
QString ShortenToBytes(const QString& text, int maxBytes);

}  // namespace kemo::app
