// SPDX-License-Identifier: MIT
#pragma once

// The caption strip drawn above each folder tree: an icon and a line of text on the button
// face, the tree itself below it.

#include <QIcon>
#include <QRect>
#include <QString>

class QWidget;

namespace kemo::app {

inline constexpr int kCaptionHeight = 20;

// Paints the strip over the whole pane; a text too long for the pane is cut with an ellipsis
// and shown whole as the pane's tool tip.
void PaintCaptionStrip(QWidget& pane, const QIcon& icon, QIcon::Mode mode, const QString& text);

// Where the tree goes: below the strip, inside the pane's margins.
QRect BelowCaptionStrip(const QWidget& pane);

}  // namespace kemo::app
