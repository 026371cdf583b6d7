// SPDX-License-Identifier: MIT
#pragma once

// The PC file list: the entries of the current PC folder, with a status strip.

#include <QString>
#include <QWidget>

#include <vector>

#include "app/CommandRouter.h"

class QItemSelectionModel;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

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
    // 0 large icons, 1 small icons, 2 list, 3 details.
    void SetViewMode(int mode);
    int ViewMode() const;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    QTreeView* DetailsView() const { return m_details; }
    QListView* IconView() const { return m_icons; }

private:
    void StartDownload();
    void Refill();
    std::vector<int> SelectedRows() const;

    CMainFrame& m_frame;
    CZLDDoc& m_doc;
    QStackedWidget* m_stack;
    QStandardItemModel* m_model;  // one model behind both views, so they share selection
    QItemSelectionModel* m_selection;
    QTreeView* m_details;
    QListView* m_icons;
    QLabel* m_status;
    std::vector<std::size_t> m_order;  // entry indices in shown order
};

}  // namespace kemo::app
