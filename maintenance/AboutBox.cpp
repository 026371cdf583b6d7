// SPDX-License-Identifier: MIT
#include "AboutBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstring>

#include "app/frame/MainFrame.h"
#include "app/texts/Texts.h"
#include "link/DeviceText.h"

namespace kemo::app {

// Builds the modal box with the program's version and, when a recorder answers, its firmware name
// and version numbers. The constructor lays out the widgets, reads the device information once
// through the frame's door and hands the bytes, or null after a failed read, to BuildText.
// BuildText is static and needs neither window nor device. The text is set once, while the box is
// built, and RunAboutBox builds a new box for each call.
std::array<std::uint16_t, 4> CAboutDlg::ProgramVersion() {
    return {KEMO_VERSION_MAJOR, KEMO_VERSION_MINOR, KEMO_VERSION_PATCH, KEMO_VERSION_TWEAK};
}

QString CAboutDlg::BuildText(const std::array<std::uint16_t, 4>& v, const std::uint8_t* info) {
    QString text = QString::asprintf("Ver %d.%d.%d.%02d (Build : %04d-%02d-%02d)\n\n", v[0], v[1],
                                     v[2], v[3], 2007, 7, 17);
    if (info != nullptr) {
        // The name follows the four version bytes. It may fill its 60 bytes without a closing
        // zero, so strnlen bounds the read; a block may thus be read up to byte 63.
        const auto* name = reinterpret_cast<const char*>(info + 4);
        const std::string wire(name, strnlen(name, 60));
        // In each pair the second byte is printed first: bytes 2, 1, 5, 3 read as (1.2-3.5).
        text += QStringLiteral("Firmware : %1 (%2.%3-%4.%5)\n\n")
                    .arg(QString::fromStdString(FromDeviceText(wire)))
                    .arg(info[1])
                    .arg(info[0])
                    .arg(info[3])
                    .arg(info[2]);
    } else {
        text += QStringLiteral("KEMO : Not Connected\n\n");
    }
    text += QStringLiteral("KEMO File Manager for the KEMO recorder.");
    return text;
}

CAboutDlg::CAboutDlg(CMainFrame* frame)
    : QDialog(frame), m_text(new QLabel(this)), m_ok(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("KEMO File Manager Infomation"));
    auto* layout = new QHBoxLayout(this);  // owned by the dialog
    auto* icon = new QLabel(this);
    const QIcon programIcon =
        windowIcon().isNull()
            ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)
            : windowIcon();
    icon->setPixmap(programIcon.pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    layout->addWidget(m_text, 1);
    auto* buttons = new QVBoxLayout();  // owned by the layout it is added to
    buttons->addWidget(m_ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setMinimumWidth(320);

    DeviceInfo info;
    // Without a frame there is no door to ask, so this counts as a failed read and the box still
    // opens, with the not-connected text.
    const LinkStatus status =
        frame != nullptr ? frame->Door().ReadDeviceInfo(info) : LinkStatus::SendFailed;
    m_ok->setText(Text("BUTTON", "IDOK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_text->setText(
        BuildText(ProgramVersion(), status == LinkStatus::Ok ? info.bytes.data() : nullptr));
}

QString CAboutDlg::InfoText() const {
    return m_text->text();
}

QString CAboutDlg::ButtonText() const {
    return m_ok->text();
}

void RunAboutBox(CMainFrame* frame) {
    CAboutDlg box(frame);
    box.exec();
}

}  // namespace kemo::app
