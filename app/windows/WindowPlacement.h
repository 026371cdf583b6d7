// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kemo::app {

// Top-left corner that centres `size` in `area`; along a side where it does not fit it starts
// at the area's edge instead.
QPoint CentredOrigin(const QRect& area, const QSize& size);

// Moves a top-level window to the middle of the usable area of its screen (the parent's
// screen, or the primary one).
void CentreOnScreen(QWidget& window);

}  // namespace kemo::app
