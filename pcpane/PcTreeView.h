// SPDX-License-Identifier: MIT
#pragma once

// The PC folder tree: the home folder, the root file system and mounted disks, with their
// folders, below a caption strip.

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <vector>

#include "app/frame/Panes.h"

namespace kemo::app {

class CMainFrame;
class CZLDDoc;

class CZLDView : public QWidget, public PcTreePane {
    Q_OBJECT
public:
    CZLDView(CMainFrame& frame, CZLDDoc& document, QWidget* parent);

    QTreeWidget* Tree() const { return m_tree; }
    // Lists the home folder at start-up.
    void RunFirstUpdate() override;
    // Rebuilds the drives, keeping the selected folder when it still exists.
    void RefreshTree() override;
    // Expands down to the folder and selects it, which lists it in the PC file list; false
    // when that did not happen (the folder was already selected or is not in the tree).
    bool RevealFolder(const QString& folder) override;
    QString SelectedFolder() const;
    // Shows the folder in the list, through the tree when the tree holds it.
    void ShowFolder(const QString& folder);
    // The folder above; empty for the root.
    static QString FolderAbove(const QString& folder);
    // Lights the caption while a PC pane is active.
    void SetCaptionIcon(bool active);
    bool CaptionActive() const { return m_captionActive; }
    // Every loaded node of the folder (home also lies below /, so a folder can show twice).
    std::vector<QTreeWidgetItem*> FindNodesByPath(const QString& path) const;
    // A folder made elsewhere: a node under each loaded parent; an unloaded parent gets its
    // expand button. The first node made, or null.
    QTreeWidgetItem* AddFolderNode(const QString& path);
    void RemoveFolderNode(const QString& path);
    // The subfolders of the folder as the disk now has them, in each loaded node of it: new
    // ones take their sorted place, gone ones go, the others keep their state.
    void FollowFolder(const QString& path);
    // The folders of the open nodes, whose subfolders are shown.
    std::vector<QString> OpenFolders() const;
    // A node's name is being edited.
    bool Editing() const;
    void RenameFolderNode(const QString& oldPath, const QString& newPath);
    // The context menu as a right click on the node would open it (tests use it).
    void OpenContextMenu(QTreeWidgetItem* node, const QPoint& global);
    static bool IsDriveNode(const QTreeWidgetItem* node);
    // Whether the path lies on a read-only optical disc (ISO 9660 or UDF).
    static bool IsOnCdRom(const QString& path);
    static QString NodePath(const QTreeWidgetItem* node);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddDrives();
    void FillChildren(QTreeWidgetItem* node);
    // A child node for the folder at its sorted place; owned by the parent.
    QTreeWidgetItem* AddChildNode(QTreeWidgetItem* parent, const QString& path);
    void OnSelectionChanged(QTreeWidgetItem* current);
    void OnItemChanged(QTreeWidgetItem* node, int column);
    void OnNodeRenamed(QTreeWidgetItem* node, const QString& typed);
    // The node a command acts on: the right-clicked one until a command is done with it, else
    // the current one.
    QTreeWidgetItem* ActedOnNode() const;
    void BeginRename(QTreeWidgetItem* node);
    void NewFolder(QTreeWidgetItem* target);
    // To the Trash where the volume has one, unless asked to delete for good.
    void DeleteFolder(QTreeWidgetItem* node, bool permanently);
    // Sets the node's label and path without taking it as an edit, and forgets its children.
    void Relabel(QTreeWidgetItem* node, const QString& path);
    void ListIfShown(const QString& folder);

    CMainFrame& m_frame;
    CZLDDoc& m_doc;
    QTreeWidget* m_tree;
    bool m_firstListed = false;
    bool m_captionActive = false;
    bool m_filling = false;                    // labels set by the program, not typed
    QTreeWidgetItem* m_contextNode = nullptr;  // valid only while a node of m_contextPath
    QString m_contextPath;
};

}  // namespace kemo::app
