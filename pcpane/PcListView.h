// SPDX-License-Identifier: MIT
#pragma once

// The PC file list: the entries of the current PC folder, with a status strip.

#include <QString>
#include <QWidget>

#include <vector>

#include "app/CommandRouter.h"

class QLabel;
class QTreeWidget;

namespace kemo::app {

class CMainFrame;
class CZLDDoc;

class CPcListView : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    CPcListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent);

    // Refills the list from the document's PC entries.
    void ShowPcEntries();
    void ResortByCurrentKey();
    void UpdateStatusStrip();
    QString StatusText() const;
    int SelectedCount() const;
    std::vector<QString> SelectedPaths() const;
    std::vector<QString> ShownNames() const;
    void SelectByName(const QString& name);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    QTreeWidget* List() const { return m_list; }

private:
    void StartDownload();

    CMainFrame& m_frame;
    CZLDDoc& m_doc;
    QTreeWidget* m_list;
    QLabel* m_status;
};

}  // namespace kemo::app
