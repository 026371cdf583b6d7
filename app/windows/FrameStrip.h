// SPDX-License-Identifier: MIT
#pragma once

// An animation kept as one picture: equal frames side by side, left to right.

#include <QPixmap>
#include <QSize>

class QPainter;
class QPoint;
class QString;

namespace kemo::app {

class FrameStrip {
public:
    FrameStrip(const QString& resource, QSize frameSize);

    // Frames in the picture; 0 when it could not be loaded.
    int Count() const;
    QSize FrameSize() const { return m_frameSize; }
    // Draws frame `index` (taken modulo Count()) with its top-left at `at`; mirrored draws it
    // flipped left to right. Draws nothing when the picture is missing.
    void Draw(QPainter& painter, QPoint at, int index, bool mirrored = false) const;

private:
    QPixmap m_strip;
    QSize m_frameSize;
};

}  // namespace kemo::app
