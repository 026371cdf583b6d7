// SPDX-License-Identifier: MIT
#include "LoadingWnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

#include <climits>

#include "WindowFont.h"
#include "WindowPlacement.h"
#include "app/texts/Texts.h"

namespace kemo::app {
namespace {

// Shows a splash picture with one line of text and counts seconds until it closes itself. The
// constructor starts the timer; timerEvent() passes that timer's events to Tick(), which raises a
// counter shared by the whole process and closes the window once it passes kLastTick.
// SetTickCounter() can bring that moment nearer.
constexpr QSize kPictureSize(512, 320);
constexpr int kTickMs = 1000;
constexpr int kLastTick = 10;
constexpr QPoint kTextFromBottomLeft(16, 32);

// Counts across the process: the PC folder view moves it on, and it is never reset.
int g_tickCounter = 0;

}  // namespace

CLoadingWnd::CLoadingWnd()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_picture(QStringLiteral(":/kemo/loading.png")),
      m_text(Text("ETC", "IDS_LOADING_A_FILE_LIST")) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_picture.isNull() ? kPictureSize : m_picture.size());
    CentreOnScreen(*this);
    m_timer = startTimer(kTickMs);
}

CLoadingWnd::~CLoadingWnd() = default;

int CLoadingWnd::TickCounter() {
    return g_tickCounter;
}

void CLoadingWnd::SetTickCounter(int ticks) {
    g_tickCounter = ticks;
}

void CLoadingWnd::Tick() {
    // Holds at INT_MAX, since one more step would overflow a signed int.
    if (g_tickCounter < INT_MAX) {
        ++g_tickCounter;
    }
    if (g_tickCounter <= kLastTick) {
        return;
    }
    // An id of 0 marks the timer as stopped, so a later Tick() does not kill it twice.
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
    close();
    // Deletion waits for the event loop, as this can run inside the window's own timerEvent(); the
    // window must therefore be created with new.
    deleteLater();
}

void CLoadingWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Qt::white);
    } else {
        painter.drawPixmap(0, 0, m_picture);
    }
    // The picture keeps its bottom band light for this line.
    const QFont font = SmallWindowFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect line(kTextFromBottomLeft.x(), height() - kTextFromBottomLeft.y(),
                     width() - 2 * kTextFromBottomLeft.x(), QFontMetrics(font).height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
}

void CLoadingWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer) {
        Tick();
        return;
    }
    QWidget::timerEvent(event);
}

}  // namespace kemo::app
