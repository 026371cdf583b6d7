// SPDX-License-Identifier: MIT
#pragma once

// Every message box and file dialog of the program goes through these two functions, so that
// tests can answer them and read what they say.

#include <QString>

#include <functional>

class QWidget;

namespace kemo::app {

enum class BoxIcon { Stop, Question, Exclamation, Information, None };
// ReplaceSkip: the question before a file is overwritten, with Replace, Skip, Replace all, Skip all
// and Cancel in the catalog's words.
enum class BoxButtons { Ok, YesNo, ReplaceSkip };
enum class BoxAnswer { Ok, Yes, No, Replace, Skip, ReplaceAll, SkipAll, Cancel };

BoxAnswer ShowMessageBox(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                         BoxButtons buttons = BoxButtons::Ok);

// An existing file the user picks, starting in `folder` (the last one used when empty), or
// empty when cancelled.
QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& folder = QString());

// Tests answer the boxes instead of a user; null restores the real dialogs.
using MessageBoxHook = std::function<BoxAnswer(const QString& caption, const QString& text,
                                               BoxIcon icon, BoxButtons buttons)>;
using FileDialogHook =
    std::function<QString(const QString& caption, const QString& filter, const QString& folder)>;
void SetMessageBoxHook(MessageBoxHook hook);
void SetFileDialogHook(FileDialogHook hook);

}  // namespace kemo::app
