// SPDX-License-Identifier: MIT
#pragma once

// The about box: the program's version and the recorder's firmware name and versions.

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

namespace kemo::app {

class CMainFrame;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Reads the recorder's identity through the frame's door.
    explicit CAboutDlg(CMainFrame* frame);

    QString InfoText() const;
    QString ButtonText() const;
    // The four numbers of the program's version, from the build.
    static std::array<std::uint16_t, 4> ProgramVersion();
    // The text shown for a device information block, or for no recorder (null).
    static QString BuildText(const std::array<std::uint16_t, 4>& version, const std::uint8_t* info);

private:
    QLabel* m_text;     // child widget
    QPushButton* m_ok;  // child widget
};

// Runs the about box modally over the frame.
void RunAboutBox(CMainFrame* frame);

}  // namespace kemo::app
