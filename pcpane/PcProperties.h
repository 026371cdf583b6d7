// SPDX-License-Identifier: MIT
#pragma once

// The properties of a PC file or folder: the desktop's file manager shows them when it answers
// on the session bus; otherwise KEMO's own small window does.

#include <QDialog>
#include <QString>

class QFormLayout;

namespace kemo::app {

// Asks the file manager, else opens the window below (not modal; it deletes itself on close).
void ShowPcProperties(QWidget* owner, const QString& path);

class CPcPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    CPcPropertiesDlg(const QString& path, QWidget* parent);

    QString Path() const { return m_path; }
    // The text shown beside a label key of the PROPERTIES section; empty when absent.
    QString ValueOf(const char* key) const;

private:
    void AddRow(const char* key, const QString& value);

    QString m_path;
    QFormLayout* m_form;
};

}  // namespace kemo::app
