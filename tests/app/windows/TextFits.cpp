// SPDX-License-Identifier: MIT
#include "TextFits.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace kemo::app::testing {

::testing::AssertionResult EveryLineFits(QWidget& window) {
    // A layout is otherwise applied later, through events; this sets the final sizes before they
    // are measured.
    if (QLayout* layout = window.layout()) {
        layout->activate();
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Asks whether the label would show if the window did, so a window not yet shown can be
        // checked too.
        if (!label->isVisibleTo(&window) || label->text().isEmpty()) {
            continue;
        }
        const QFontMetrics metrics(label->font());
        // Measured as a single line in the label's own font.
        const QSize needed(metrics.horizontalAdvance(label->text()), metrics.height());
        const QSize room = label->contentsRect().size();
        // A label may sit inside nested widgets, so its position is converted to window
        // coordinates first.
        const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
        if (needed.width() > room.width() || needed.height() > room.height() ||
            !window.rect().contains(inWindow)) {
            return ::testing::AssertionFailure()
                   << label->objectName().toStdString() << " \"" << label->text().toStdString()
                   << "\" needs " << needed.width() << "x" << needed.height() << ", has "
                   << room.width() << "x" << room.height() << " at " << inWindow.x() << ","
                   << inWindow.y() << " in a window of " << window.width() << "x"
                   << window.height();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kemo::app::testing
