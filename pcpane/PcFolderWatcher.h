// SPDX-License-Identifier: MIT
#pragma once

// The PC side follows the disk: the folder the list shows and the folders open in the tree are
// watched, and what other programs change in them is read again, a burst of changes at a time
// so that a folder receiving thousands of files stays responsive. Nothing is read again while
// an operation runs, a name is being edited or a box waits for an answer: it comes after.

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

namespace kemo::app {

class CMainFrame;
class CPcListView;
class CZLDView;

class CPcFolderWatcher : public QObject {
    Q_OBJECT
public:
    CPcFolderWatcher(CMainFrame& frame, CZLDView& tree, CPcListView& list);

private:
    // Watches what is shown now, and nothing else.
    void Rewatch();
    void OnChanged(const QString& folder);
    void Follow();
    bool MayReadAgain() const;

    CMainFrame& m_frame;
    CZLDView& m_tree;
    CPcListView& m_list;
    QFileSystemWatcher m_watcher;
    // Single shot: the changes of one burst are read together at its end.
    QTimer m_burst{this};
    QSet<QString> m_changed;
};

}  // namespace kemo::app
