// SPDX-License-Identifier: MIT
#include "MessageBox.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/texts/Texts.h"

namespace kemo::app {
namespace {

// Translates the program's own box icons, buttons and answers to Qt's and back, and opens the file
// dialog. ShowMessageBox() and ChooseFileToOpen() each look at their hook first; one that is set
// gives the answer and no window opens. The hooks are statics handed out by reference, so the
// setters overwrite the same object the dialog functions read, and a hook holds for the whole
// process until it is replaced.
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
        case BoxIcon::None:
            return QMessageBox::NoIcon;
        // Shares the return below the switch, which also gives a value outside the enum a defined
        // result.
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
    if (buttons == BoxButtons::ReplaceSkip) {
        QMessageBox box(QtIcon(icon), caption, text, QMessageBox::NoButton, parent);
        QPushButton* replace = box.addButton(Text("BUTTON", "IDS_REPLACE"), QMessageBox::YesRole);
        QPushButton* skip = box.addButton(Text("BUTTON", "IDS_SKIP"), QMessageBox::NoRole);
        QPushButton* all = box.addButton(Text("BUTTON", "IDS_REPLACE_ALL"), QMessageBox::YesRole);
        QPushButton* skipAll = box.addButton(Text("BUTTON", "IDS_SKIP_ALL"), QMessageBox::NoRole);
        QPushButton* cancel = box.addButton(Text("BUTTON", "IDCANCEL"), QMessageBox::RejectRole);
        box.setDefaultButton(skip);  // Enter keeps the file that is there
        // Escape and the close box count as Cancel, not as an answer about the file.
        box.setEscapeButton(cancel);
        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        // Compared by pointer, because Replace and Replace all have the same role; anything
        // unmatched, a null pointer included, ends as Cancel.
        return clicked == replace ? BoxAnswer::Replace
               : clicked == skip  ? BoxAnswer::Skip
               : clicked == all     ? BoxAnswer::ReplaceAll
               : clicked == skipAll ? BoxAnswer::SkipAll
                                  : BoxAnswer::Cancel;
    }
    QMessageBox box(
        QtIcon(icon), caption, text,
        buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        parent);
    const int answer = box.exec();
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    // Every result other than Yes is reported as No.
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& folder) {
    if (DialogHook()) {
        return DialogHook()(caption, filter, folder);
    }
    // Qt takes the folder before the filter, the reverse of this function's order.
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void SetMessageBoxHook(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}

void SetFileDialogHook(FileDialogHook hook) {
    DialogHook() = std::move(hook);
}

}  // namespace kemo::app
