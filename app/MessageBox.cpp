// SPDX-License-Identifier: MIT
#include "MessageBox.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kemo::app {
namespace {

// Shows message boxes and the open-file dialog, or passes the call to a replacement. Each hook
// lives in a function-local static, which its setter overwrites and its show function checks
// first. While a hook is set no window opens and its answer is returned unchanged; setting an
// empty one brings the real dialog back.
MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}

FileDialogHook& DialogHook() {
    static FileDialogHook hook;
    return hook;
}

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Stop:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Exclamation:
            return QMessageBox::Warning;
        // Falls to the return below, which also covers values outside the list.
        case BoxIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

BoxAnswer ShowMessageBox(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                         BoxButtons buttons) {
    if (BoxHook()) {
        return BoxHook()(caption, text, icon, buttons);
    }
    QMessageBox box(
        QtIcon(icon), caption, text,
        buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        parent);
    const int answer = box.exec();
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    // Anything but a press of Yes counts as No.
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter) {
    if (DialogHook()) {
        return DialogHook()(caption, filter);
    }
    // A cancelled dialog gives a null string.
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void SetMessageBoxHook(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}

void SetFileDialogHook(FileDialogHook hook) {
    DialogHook() = std::move(hook);
}

}  // namespace kemo::app
