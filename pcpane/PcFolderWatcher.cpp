// SPDX-License-Identifier: MIT
#include "PcFolderWatcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

#include "PcListView.h"
#include "PcTreeView.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"

namespace kemo::app {

namespace {

// The shortest wait from a change to its reading: the changes meanwhile come along.
constexpr int kBurstMs = 200;
// A folder that takes long to read is read no more often than this allows.
constexpr int kLongestBurstMs = 3000;

}  // namespace

CPcFolderWatcher::CPcFolderWatcher(CMainFrame& frame, CZLDView& tree, CPcListView& list)
    : QObject(&frame), m_frame(frame), m_tree(tree), m_list(list) {
    m_burst.setObjectName(QStringLiteral("pcFollowBurst"));
    m_burst.setSingleShot(true);
    m_burst.setInterval(kBurstMs);
    connect(&m_burst, &QTimer::timeout, this, &CPcFolderWatcher::Follow);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CPcFolderWatcher::OnChanged);
    connect(&m_list, &CPcListView::EntriesShown, this, &CPcFolderWatcher::Rewatch);
    connect(m_tree.Tree(), &QTreeWidget::itemExpanded, this, &CPcFolderWatcher::Rewatch);
    connect(m_tree.Tree(), &QTreeWidget::itemCollapsed, this, &CPcFolderWatcher::Rewatch);
    // What changed during an operation is read once it has ended.
    connect(&m_frame, &CMainFrame::OperationEnded, this, [this] {
        if (!m_changed.isEmpty() && !m_burst.isActive()) {
            m_burst.start();
        }
    });
    Rewatch();
}

void CPcFolderWatcher::Rewatch() {
    QSet<QString> wanted;
    const QString shown = m_frame.Document().GetPcPath();
    if (!shown.isEmpty()) {
        wanted.insert(QDir::cleanPath(shown));
    }
    for (const QString& folder : m_tree.OpenFolders()) {
        wanted.insert(QDir::cleanPath(folder));
    }
    QStringList gone;
    for (const QString& folder : m_watcher.directories()) {
        if (!wanted.contains(folder)) {
            gone.append(folder);
        }
    }
    if (!gone.isEmpty()) {
        m_watcher.removePaths(gone);
    }
    const QStringList watched = m_watcher.directories();
    QStringList added;
    for (const QString& folder : wanted) {
        if (!watched.contains(folder) && QFileInfo(folder).isDir()) {
            added.append(folder);
        }
    }
    if (!added.isEmpty()) {
        // A folder the system will not watch (its limit reached) is still read at F5.
        m_watcher.addPaths(added);
    }
}

void CPcFolderWatcher::OnChanged(const QString& folder) {
    m_changed.insert(QDir::cleanPath(folder));
    if (!m_burst.isActive()) {
        m_burst.start();
    }
}

bool CPcFolderWatcher::MayReadAgain() const {
    return !m_frame.OperationRunning() && !m_list.Editing() && !m_tree.Editing() &&
           QApplication::activeModalWidget() == nullptr;
}

void CPcFolderWatcher::Follow() {
    if (m_changed.isEmpty()) {
        return;
    }
    if (!MayReadAgain()) {
        // After an operation its end starts the reading; an editor or a box is waited out.
        if (!m_frame.OperationRunning()) {
            m_burst.start();
        }
        return;
    }
    QElapsedTimer took;
    took.start();
    const QSet<QString> changed = std::exchange(m_changed, {});
    for (const QString& folder : changed) {
        m_tree.FollowFolder(folder);
    }
    const QString shown = QDir::cleanPath(m_frame.Document().GetPcPath());
    if (changed.contains(shown)) {
        if (QFileInfo(shown).isDir()) {
            m_list.ReadShownFolderAgain();
        } else {
            // The folder itself went: the list shows the nearest folder above that is left.
            QString above = shown;
            while (!QFileInfo(above).isDir() && !CZLDView::FolderAbove(above).isEmpty()) {
                above = CZLDView::FolderAbove(above);
            }
            m_tree.ShowFolder(above);
        }
    }
    Rewatch();
    m_burst.setInterval(
        std::clamp(static_cast<int>(took.elapsed()) * 4, kBurstMs, kLongestBurstMs));
}

}  // namespace kemo::app
