// SPDX-License-Identifier: MIT
#pragma once

// The device folder tree: the recorder's two storage areas, C:[System] and D:[SDCard], and
// their folders, below a caption strip that tells whether the recorder answered.

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include "app/frame/Panes.h"

namespace kemo::app {

class CMainFrame;
class CZLDDoc;

class CDeviceTreeCtrl : public QTreeWidget, public DeviceFolderTree {
    Q_OBJECT
public:
    CDeviceTreeCtrl(CMainFrame& frame, QWidget* parent);

    QString GetNodePath(QTreeWidgetItem* node) const override;
    QTreeWidgetItem* FindNodeByPath(const QString& path) const override;
    QTreeWidgetItem* InsertNode(const QString& label, QTreeWidgetItem* parent, int image,
                                int selectedImage) override;
    QTreeWidgetItem* AddFolderNode(const QString& path) override;
    void RenameFolderNode(const QString& oldPath, const QString& newPath) override;
    void RemoveChildren(QTreeWidgetItem* node);
    // Deletes the node and what lies below it; a selection inside it moves to its parent.
    void RemoveNode(QTreeWidgetItem* node) override;
    void AddStorageRoots();
    void RefreshTree() override;
    bool ShowStorageInfo(const QString& letter) override;
    // Selects no node and deletes them all, without reading anything.
    void Empty() override;
    void SelectNode(QTreeWidgetItem* node) override;
    void SortChildren(QTreeWidgetItem* node) override;
    // Lists the current node's folder as selecting it does: a node chosen while an operation
    // ran was only selected.
    void ListCurrentNode() override;
    // Reads the node's subfolders from the recorder again, as opening it does.
    void ReadChildren(QTreeWidgetItem* node) override;

    QTreeWidgetItem* CurrentNode() const override { return m_currentNode; }
    QTreeWidgetItem* ContextNode() const { return m_contextNode; }
    void ClearContextNode() { m_contextNode = nullptr; }
    // The node commands act on: the context node when set, else the current node.
    QTreeWidgetItem* ActedOnNode() const override;
    int NotConnectedCount() const { return m_notConnectedCount; }
    // Opens the context menu of the node as a right click would (tests use it).
    void OpenContextMenu(QTreeWidgetItem* node, const QPoint& position);
    // Folder names are edited in place; the device renames, then the node is relabelled.
    void BeginLabelEdit(QTreeWidgetItem* node) override;
    void ScrollToNode(QTreeWidgetItem* node) override { scrollToItem(node); }
    void MakeCurrent(QTreeWidgetItem* node) override { setCurrentItem(node); }
    void Repaint() override { viewport()->update(); }
    bool HasNodes() const override { return topLevelItemCount() > 0; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The node, or the one read in its place once the folders above it are open; null when
    // it is gone.
    QTreeWidgetItem* WithFoldersAboveOpen(QTreeWidgetItem* node);
    void OnSelectionChanged(QTreeWidgetItem* current);
    void OnExpandOrCollapse(QTreeWidgetItem* node, bool collapsed);
    void OnEditFinished(QTreeWidgetItem* node, const QString& text);
    QIcon ImageFor(int image) const;

    CMainFrame& m_frame;
    QTreeWidgetItem* m_currentNode = nullptr;
    QTreeWidgetItem* m_contextNode = nullptr;
    int m_notConnectedCount = 0;
    bool m_rebuilding = false;
    QTreeWidgetItem* m_editingNode = nullptr;
    QString m_labelBeforeEdit;
};

class CTSQView : public QWidget, public DeviceTreePane {
    Q_OBJECT
public:
    CTSQView(CMainFrame& frame, CZLDDoc& document, QWidget* parent);

    CDeviceTreeCtrl* Tree() const override { return m_tree; }
    // The first-update steps: check the connection, read the identity, build the storage
    // nodes, select and expand C:, show its figures.
    void RunFirstUpdate() override;
    void ReadDeviceIdentity();
    void DrawHeader(bool connected) override;
    void ClearHeader() override;
    QString HeaderText() const { return m_header; }
    // The caption's text for a recorder that answered or did not.
    static QString HeaderFor(bool connected);
    void SetCaptionIcon(bool active) override;
    bool IdentityRead() const { return m_identityRead; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CMainFrame& m_frame;
    CZLDDoc& m_doc;
    CDeviceTreeCtrl* m_tree;  // child widget
    QString m_header;
    bool m_identityRead = false;
    bool m_captionActive = false;
};

}  // namespace kemo::app
