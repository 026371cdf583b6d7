// SPDX-License-Identifier: MIT
#pragma once

// A frame-strip animation that plays by itself while it is shown, on a transparent
// background.

#include <QWidget>

#include "FrameStrip.h"

class QTimer;

namespace kemo::app {

class StripAnimation : public QWidget {
    Q_OBJECT
public:
    StripAnimation(const QString& resource, QSize frameSize, int intervalMs, QWidget* parent);

    // Flipped left to right, for the same picture running the other way.
    void SetMirrored(bool mirrored);
    bool Mirrored() const { return m_mirrored; }
    // One frame on, back to the first after the last; the timer calls it while shown.
    void Advance();
    int FrameIndex() const { return m_frame; }
    int FrameCount() const { return m_strip.Count(); }
    bool Playing() const;

    QSize sizeHint() const override { return m_strip.FrameSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    FrameStrip m_strip;
    QTimer* m_timer;  // child of this widget
    int m_frame = 0;
    bool m_mirrored = false;
};

}  // namespace kemo::app
