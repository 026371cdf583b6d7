// SPDX-License-Identifier: MIT
#pragma once

// The PC folder tree: the home folder, the root file system and mounted disks, with their
// folders, below a caption strip.

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include "app/CommandRouter.h"

namespace kemo::app {

class CMainFrame;
class CZLDDoc;

class CZLDView : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    CZLDView(CMainFrame& frame, CZLDDoc& document, QWidget* parent);

    QTreeWidget* Tree() const { return m_tree; }
    // Lists the home folder at start-up.
    void RunFirstUpdate();
    // Rebuilds the drives, keeping the selected folder when it still exists.
    void RefreshTree();
    // Expands down to the folder and selects it (lists it in the PC file list).
    void RevealFolder(const QString& folder);
    QString SelectedFolder() const;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddDrives();
    void FillChildren(QTreeWidgetItem* node);
    void OnSelectionChanged(QTreeWidgetItem* current);

    CMainFrame& m_frame;
    CZLDDoc& m_doc;
    QTreeWidget* m_tree;
    bool m_firstListed = false;
};

}  // namespace kemo::app
