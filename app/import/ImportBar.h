// SPDX-License-Identifier: MIT
#pragma once

// The bar across the top of the window that offers new recordings: "3 new recordings (4.2 MB)"
// with Import and Close. It takes nothing from the user's hands: the window goes on working
// under it.

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace kemo::app {

class ImportBar : public QFrame {
    Q_OBJECT
public:
    explicit ImportBar(QWidget* parent = nullptr);

    // Shows the bar for count recordings of sizeText together.
    void Offer(int count, const QString& sizeText);
    QString Message() const;
    QPushButton* ImportButton() const { return m_import; }
    QToolButton* CloseButton() const { return m_close; }

signals:
    void ImportChosen();

private:
    QLabel* m_message;
    QPushButton* m_import;
    QToolButton* m_close;
};

}  // namespace kemo::app
