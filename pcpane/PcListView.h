// SPDX-License-Identifier: MIT
#pragma once

// The PC file list: the entries of the current PC folder, with a status strip.

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cstddef>
#include <vector>

#include "app/frame/Panes.h"
#include "app/lists/FileListBase.h"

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
struct PcEntry;

class CPcListView : public CFileListBase, public PcListPane {
    Q_OBJECT
public:
    CPcListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent);

    // Refills the list from the document's PC entries.
    void ShowPcEntries() override;
    void ResortByCurrentKey() override;
    void UpdateStatusStrip() override;
    QString StatusText() const;
    std::vector<QString> SelectedPaths() const;
    // Starts editing the label of the row (the rename ends when the editing does).
    void BeginRename(int row);
    // A label is being edited.
    bool Editing() const;
    // Reads the folder shown again: the same entries stay selected and in view.
    void ReadShownFolderAgain();
    // The context menu as a right click at the position would open it (tests use it).
    void OpenContextMenu(const QPoint& global) override;
    // 0 large icons, 1 small icons, 2 list, 3 details.
    void SetViewMode(int mode) override { ApplyViewMode(mode); }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    // The list shows the entries of a folder read anew.
    void EntriesShown();

private:
    void OpenItemMenu(const QPoint& global) override;
    void OpenBackgroundMenu(const QPoint& global) override;
    bool ItemEntryEnabled(int id) override;
    void RunMenuCommand(int id) override { OnCommand(id); }
    void ChooseSortKey(int key) override;
    // Opens the folder of the row (double-click, Enter): the tree walks to it and lists it.
    void ActivateRow(int row) override;

    void StartDownload();
    void StartFolderDownload();
    // To the Trash where the volume has one, unless asked to delete for good.
    void StartDelete(bool permanently);
    // The folder above the one shown; empty at the root.
    QString ParentOfShown() const;
    void StartNewFolder();
    void OnItemChanged(QStandardItem* item);
    void RenameEntry(const QString& oldName, const QString& typed);
    void RelistKeeping(const QString& name);
    int RowOf(const QString& name) const;
    void Refill();
    void FitTypeColumn();
    QVariant CellOf(int row, int column, int role) const;
    QIcon IconFor(const PcEntry& entry);

    CMainFrame& m_frame;
    CZLDDoc& m_doc;
    QLabel* m_status;
    std::vector<std::size_t> m_order;  // entry indices in shown order
    bool m_filling = false;            // labels set by the program, not typed
    int m_hitRow = -1;                 // the row under the mouse at the last right click
    QIcon m_folderIcon;
    QHash<QString, QIcon> m_fileIcons;  // by lower-case ending
};

}  // namespace kemo::app
