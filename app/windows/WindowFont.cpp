// SPDX-License-Identifier: MIT
#include "WindowFont.h"

#include <QGuiApplication>

namespace kemo::app {

// Starts from the application's font and sets its size in pixels, which replaces any point size it
// had.
QFont SmallWindowFont() {
    QFont font = QGuiApplication::font();
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace kemo::app
