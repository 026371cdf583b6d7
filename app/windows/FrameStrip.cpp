// SPDX-License-Identifier: MIT
#include "FrameStrip.h"

#include <QPainter>
#include <QPixmapCache>
#include <QPoint>
#include <QString>

namespace kemo::app {

// Loads a picture of side-by-side frames, shared through the pixmap cache under its resource name,
// and paints one frame at a time by its index.
FrameStrip::FrameStrip(const QString& resource, QSize frameSize) : m_frameSize(frameSize) {
    // Every wait and progress window shows a strip; it is decoded once, not at each opening.
    if (!QPixmapCache::find(resource, &m_strip) && m_strip.load(resource)) {
        QPixmapCache::insert(resource, m_strip);
    }
}

int FrameStrip::Count() const {
    if (m_strip.isNull() || m_frameSize.width() <= 0) {
        return 0;
    }
    return m_strip.width() / m_frameSize.width();
}

void FrameStrip::Draw(QPainter& painter, QPoint at, int index, bool mirrored) const {
    const int count = Count();
    if (count == 0) {
        return;
    }
    // C++ keeps the sign in %, so the second step lifts negatives: with 8 frames, -1 becomes 7.
    const int frame = ((index % count) + count) % count;
    const QRect source(QPoint(frame * m_frameSize.width(), 0), m_frameSize);
    if (!mirrored) {
        painter.drawPixmap(QRect(at, m_frameSize), m_strip, source);
        return;
    }
    painter.save();
    // The origin moves to the right edge first, because the flipped x axis then draws back towards
    // at.x().
    painter.translate(at.x() + m_frameSize.width(), at.y());
    painter.scale(-1.0, 1.0);
    painter.drawPixmap(QRect(QPoint(0, 0), m_frameSize), m_strip, source);
    painter.restore();
}

}  // namespace kemo::app
