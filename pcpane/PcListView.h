// SPDX-License-Identifier: MIT
#pragma once

// The PC file list: the entries of the current PC folder, with a status strip.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <vector>

#include "app/frame/Panes.h"

class QAbstractItemView;
class QContextMenuEvent;
class QItemSelectionModel;
class QStandardItem;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

namespace kemo::app {

class CMainFrame;
class CZLDDoc;

class CPcListView : public QWidget, public PcListPane {
    Q_OBJECT
public:
    CPcListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent);

    // Refills the list from the document's PC entries.
    void ShowPcEntries() override;
    void ResortByCurrentKey() override;
    void UpdateStatusStrip();
    QString StatusText() const;
    int SelectedCount() const;
    std::vector<QString> SelectedPaths() const;
    std::vector<QString> ShownNames() const;
    void SelectByName(const QString& name);
    // Starts editing the label of the row (the rename ends when the editing does).
    void BeginRename(int row);
    // The context menu as a right click at the position would open it (tests use it).
    void OpenContextMenu(const QPoint& global);
    QStandardItemModel* Model() const { return m_model; }
    // 0 large icons, 1 small icons, 2 list, 3 details.
    void SetViewMode(int mode) override;
    int ViewMode() const;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    QTreeView* DetailsView() const { return m_details; }
    QListView* IconView() const { return m_icons; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void StartDownload();
    void StartFolderDownload();
    // To the Trash where the volume has one, unless asked to delete for good.
    void StartDelete(bool permanently);
    // Opens the folder of the row (double-click, Enter): the tree walks to it and lists it.
    void OpenRow(int row);
    // The folder above the one shown; empty at the root.
    QString ParentOfShown() const;
    void StartNewFolder();
    void OnItemChanged(QStandardItem* item);
    void RenameEntry(const QString& oldName, const QString& typed);
    void RelistKeeping(const QString& name);
    void OpenItemMenu(const QPoint& global);
    void OpenBackgroundMenu(const QPoint& global);
    QAbstractItemView* CurrentView() const;
    int RowOf(const QString& name) const;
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
    bool m_filling = false;            // labels set by the program, not typed
    int m_hitRow = -1;                 // the row under the mouse at the last right click
};

}  // namespace kemo::app
