// SPDX-License-Identifier: MIT
#pragma once

// The loading window: a picture with a loading-a-file-list line while the program starts. It
// closes itself at the eleventh second, or at the first second after the PC side has listed
// its first folder. It deletes itself once closed.

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kemo::app {

class CLoadingWnd : public QWidget {
    Q_OBJECT
public:
    CLoadingWnd();
    ~CLoadingWnd() override;

    // The process-wide tick counter; the PC folder view sets it to 58 once it has listed its
    // first folder, so the window goes at its next tick.
    static int TickCounter();
    static void SetTickCounter(int ticks);

    QString LoadingText() const { return m_text; }
    // One second on: counts the tick and closes the window once the counter passes 10. The
    // window's timer calls it every second.
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QPixmap m_picture;
    QString m_text;
    int m_timer = 0;
};

}  // namespace kemo::app
