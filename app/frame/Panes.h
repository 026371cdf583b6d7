// SPDX-License-Identifier: MIT
#pragma once

// What the frame and the document ask of the four panes. The panes implement these and build on
// the frame; the frame knows them only through this header, so that nothing below the panes
// depends on them.

#include <QString>

#include <cstddef>

#include "CommandRouter.h"

class QTreeWidgetItem;

namespace kemo::app {

// The recorder's folder tree as the listings and the scheduler's steps keep it current.
class DeviceFolderTree {
public:
    virtual ~DeviceFolderTree() = default;

    virtual QString GetNodePath(QTreeWidgetItem* node) const = 0;
    virtual QTreeWidgetItem* FindNodeByPath(const QString& path) const = 0;
    virtual QTreeWidgetItem* InsertNode(const QString& label, QTreeWidgetItem* parent, int image,
                                        int selectedImage) = 0;
    virtual QTreeWidgetItem* AddFolderNode(const QString& path) = 0;
    virtual void RenameFolderNode(const QString& oldPath, const QString& newPath) = 0;
    virtual void RemoveNode(QTreeWidgetItem* node) = 0;
    virtual void RefreshTree() = 0;
    virtual bool ShowStorageInfo(const QString& letter) = 0;
    virtual void Empty() = 0;
    virtual void SelectNode(QTreeWidgetItem* node) = 0;
    virtual void SortChildren(QTreeWidgetItem* node) = 0;
    virtual void ReadChildren(QTreeWidgetItem* node) = 0;
    // Lists the current node's folder as selecting it does.
    virtual void ListCurrentNode() = 0;
    virtual QTreeWidgetItem* CurrentNode() const = 0;
    virtual QTreeWidgetItem* ActedOnNode() const = 0;
    virtual void BeginLabelEdit(QTreeWidgetItem* node) = 0;
    // Scrolls the node into view.
    virtual void ScrollToNode(QTreeWidgetItem* node) = 0;
    // Makes the node the tree's current item, as a click does.
    virtual void MakeCurrent(QTreeWidgetItem* node) = 0;
    virtual void Repaint() = 0;
    virtual bool HasNodes() const = 0;
};

class DeviceTreePane : public CommandTarget {
public:
    virtual DeviceFolderTree* Tree() const = 0;
    // The first-update steps: check the connection, read the identity, build the storage nodes.
    virtual void RunFirstUpdate() = 0;
    virtual void DrawHeader(bool connected) = 0;
    virtual void ClearHeader() = 0;
    virtual void SetCaptionIcon(bool active) = 0;
};

class DeviceListPane : public CommandTarget {
public:
    virtual void ShowDeviceEntries() = 0;
    virtual void ResortByCurrentKey() = 0;
    virtual void SetSortKey(int key) = 0;
    virtual void SetViewMode(int mode) = 0;
    virtual void UpdateStatusStrip() = 0;
    virtual void DeleteAllItems() = 0;
    // Files of the shown folder, against the recorder's limit per folder.
    virtual std::size_t FolderEntryCount() const = 0;
    virtual void SelectEntry(const QString& path) = 0;
    // The list's own step after a new folder was made in it: re-list, find it, edit its name.
    virtual void NewFolderStep(const QString& folderPath) = 0;
};

class PcTreePane : public CommandTarget {
public:
    virtual void RunFirstUpdate() = 0;
    virtual void RefreshTree() = 0;
    // Opens the tree down to the folder and selects it; false when it is not there.
    virtual bool RevealFolder(const QString& folder) = 0;
};

class PcListPane : public CommandTarget {
public:
    virtual void ShowPcEntries() = 0;
    virtual void ResortByCurrentKey() = 0;
    virtual void SetViewMode(int mode) = 0;
};

}  // namespace kemo::app
