// SPDX-License-Identifier: MIT
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kemo::app {

// Centres a window on a screen: the first function works out the corner from plain rectangles, the
// second picks the screen and moves the window. A 360 x 120 window in a 1920 x 1040 area at the
// origin goes to (780, 460).
QPoint CentredOrigin(const QRect& area, const QSize& size) {
    const int dx = std::max(0, (area.width() - size.width()) / 2);
    const int dy = std::max(0, (area.height() - size.height()) / 2);
    return area.topLeft() + QPoint(dx, dy);
}

// The window needs its final size by now, as a later resize does not centre it again. Without a
// screen it stays where it is.
void CentreOnScreen(QWidget& window) {
    const QWidget* parent = window.parentWidget();
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    window.move(CentredOrigin(screen->availableGeometry(), window.size()));
}

}  // namespace kemo::app
