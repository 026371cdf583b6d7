// SPDX-License-Identifier: MIT
#include "CaptionStrip.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "Accessibility.h"

namespace kemo::app {

// Paints the pane's background, icon and shortened caption, then hands the full text to the tool
// tip and the accessible object. QPainter opens on the widget itself, so call it from the pane's
// paint event.
void PaintCaptionStrip(QWidget& pane, const QIcon& icon, QIcon::Mode mode, const QString& text) {
    QPainter painter(&pane);
    painter.fillRect(pane.rect(), pane.palette().button());
    painter.drawPixmap(5, 2, icon.pixmap(QSize(16, 16), mode));
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(pane.palette().color(QPalette::ButtonText));
    // A pane 200 wide gives 170 for text, from 28 to 198.
    const QRect textArea(28, 2, pane.width() - 30, kCaptionHeight - 2);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, textArea.width()));
    pane.setToolTip(text);
    NameCaptionStrip(pane, text);
}

QRect BelowCaptionStrip(const QWidget& pane) {
    // The minimum of 10 keeps the size positive in a tiny pane.
    return QRect(4, kCaptionHeight, std::max(10, pane.width() - 6),
                 std::max(10, pane.height() - kCaptionHeight - 4));
}

}  // namespace kemo::app
