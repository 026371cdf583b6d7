// SPDX-License-Identifier: MIT
#pragma once

// The device file list: the entries of the current device folder in one of four view modes
// (large icons, small icons, list, details), folders first, with a status strip.

#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstddef>
#include <vector>

#include "app/frame/Panes.h"
#include "app/lists/FileListBase.h"

class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace kemo::app {

class CMainFrame;
class CZLDDoc;
struct DeviceEntry;

// Orders two device entries by a sort key (0 name, 1 size, 2 type): folders first.
int CompareDeviceEntries(const DeviceEntry& a, const DeviceEntry& b, int sortKey);
// The same with the folder type text (upper case) already at hand.
int CompareDeviceEntries(const DeviceEntry& a, const DeviceEntry& b, int sortKey,
                         const QString& folderType);

class CTmListView : public CFileListBase, public DeviceListPane {
    Q_OBJECT
public:
    CTmListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent);
    ~CTmListView() override;

    // Refills the list from the document's device entries, sorted by the current key.
    void ShowDeviceEntries() override;
    void SortByKey(int key);
    void ResortByCurrentKey() override;
    void SetSortKey(int key) override;
    void SetViewMode(int mode) override { ApplyViewMode(mode); }
    void UpdateStatusStrip() override;
    QString StatusText() const;
    void DeleteAllItems() override;
    // Full device paths of the selected entries, in list order.
    std::vector<QString> SelectedPaths() const;
    std::vector<const DeviceEntry*> SelectedEntries() const;
    // Uploads the entries into the PC folder as the upload command does (handshake, replace
    // question, progress window); false when nothing was started.
    bool UploadInto(const QString& folder, const std::vector<const DeviceEntry*>& entries);
    // The entries of the folder shown as the recorder counts them, for its limit of 256: the
    // rows, or more when its listing carried fewer or left some out.
    std::size_t FolderEntryCount() const override;
    QString GetItemPath(int row) const;
    void SelectAll();
    // Makes the entry of the full device path the only one selected and the current one.
    void SelectEntry(const QString& path) override;
    // After a new folder was made from the list: find it and start editing its name.
    void NewFolderStep(const QString& folderPath) override;
    void BeginRename(int row);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    // The device file list's own names for a new folder.
    QString MakeNewFolderName() const;
    void BeginNameNewFolder();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refill();
    QVariant CellOf(int row, int column, int role) const;
    void OnItemChanged(QStandardItem* item);
    void StartUpload();
    void StartDelete();
    void StartNewFolder();
    void UpOneLevel();
    void OpenItemMenu(const QPoint& global) override;
    void OpenBackgroundMenu(const QPoint& global) override;
    bool ItemEntryEnabled(int id) override;
    void RunMenuCommand(int id) override { OnCommand(id); }
    void ChooseSortKey(int key) override { SetSortKey(key); }
    // Opens the folder of the row in the tree (double click, Enter).
    void ActivateRow(int row) override;

    CMainFrame& m_frame;
    CZLDDoc& m_doc;
    QString m_stripName;   // the selected item's name when one is selected
    QString m_stripCount;  // "3 items" / "2 selected"
    QString m_stripBytes;
    std::vector<const DeviceEntry*> m_rows;       // the entries in shown order
    std::vector<const DeviceEntry*> m_shownRows;  // the rows the model was last filled with
    QString m_shownFolder;  // the device folder of those rows; empty when none is shown
    bool m_filling = false;
};

}  // namespace kemo::app
