// SPDX-License-Identifier: MIT
#include "StripAnimation.h"

#include <QPainter>
#include <QTimer>

namespace kemo::app {

// Steps through a frame strip on a timer. showEvent() starts the timer and hideEvent() stops it;
// each timeout runs Advance(), which moves m_frame on and requests a repaint, and paintEvent()
// draws that frame.
StripAnimation::StripAnimation(const QString& resource, QSize frameSize, int intervalMs,
                               QWidget* parent)
    : QWidget(parent), m_strip(resource, frameSize), m_timer(new QTimer(this)) {
    setFixedSize(frameSize);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &StripAnimation::Advance);
}

void StripAnimation::SetMirrored(bool mirrored) {
    m_mirrored = mirrored;
    update();
}

void StripAnimation::Advance() {
    const int count = m_strip.Count();
    // A picture that did not load has a count of 0, which must not reach the modulo.
    m_frame = count > 0 ? (m_frame + 1) % count : 0;
    update();
}

bool StripAnimation::Playing() const {
    return m_timer->isActive();
}

void StripAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_strip.Draw(painter, QPoint(0, 0), m_frame, m_mirrored);
}

// Plays only while someone can see it.
void StripAnimation::showEvent(QShowEvent*) {
    // A single frame has nothing to animate, so the timer stays idle.
    if (m_strip.Count() > 1) {
        m_timer->start();
    }
}

void StripAnimation::hideEvent(QHideEvent*) {
    m_timer->stop();
}

}  // namespace kemo::app
