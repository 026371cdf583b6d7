// SPDX-License-Identifier: MIT
#include "ImportBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/texts/Texts.h"

namespace kemo::app {

// Builds a strip with a message, an import button and a close button, hidden until Offer fills in
// the text and shows it. Either button hides it again, but only the import button also emits
// ImportChosen, so closing tells listeners nothing. A later Offer reuses the same widgets with a
// new message.
ImportBar::ImportBar(QWidget* parent)
    : QFrame(parent),
      m_message(new QLabel(this)),
      m_import(new QPushButton(Text("ETC", "IDS_IMPORT"), this)),
      m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("importBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    m_message->setForegroundRole(QPalette::ToolTipText);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_close->setToolTip(Text("ETC", "IDS_CLOSE_BAR"));
    m_close->setAccessibleName(Text("ETC", "IDS_CLOSE_BAR"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_import);
    layout->addWidget(m_close);
    connect(m_import, &QPushButton::clicked, this, [this] {
        // Hidden before the signal goes out, so a slot that calls Offer again leaves the bar
        // shown.
        hide();
        emit ImportChosen();
    });
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    hide();
}

void ImportBar::Offer(int count, const QString& sizeText) {
    // One recording has its own text; 0 takes the plural.
    m_message->setText(
        Text("ETC", count == 1 ? "IDS_NEW_RECORDINGS_BAR_ONE" : "IDS_NEW_RECORDINGS_BAR")
            .replace(QStringLiteral("%1"), QString::number(count))
            .replace(QStringLiteral("%2"), sizeText));
    show();
}

QString ImportBar::Message() const {
    return m_message->text();
}

}  // namespace kemo::app
