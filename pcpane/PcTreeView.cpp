// SPDX-License-Identifier: MIT
#include "PcTreeView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QMenu>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cerrno>

#include "PcFileOps.h"
#include "PcListView.h"
#include "PcProperties.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/lists/ItemLists.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/Texts.h"
#include "app/windows/CaptionStrip.h"
#include "app/windows/LoadingWnd.h"
#include "app/windows/MessageBox.h"
#include "app/windows/Mnemonics.h"

namespace kemo::app {

namespace {

// The full path of a node's folder is kept under this role in column 0. The label cannot stand for
// it, since a drive node shows a volume label or the name of the home folder.
constexpr int kPathRole = Qt::UserRole + 1;
const QString kPlaceholder = QStringLiteral("\x01");

// The folders the tree shows: hidden ones only when the user asked for them.
QDir::Filters FolderFilter(bool showHidden) {
    return QDir::Dirs | QDir::NoDotAndDotDot | (showHidden ? QDir::Hidden : QDir::Filters());
}

// Only whether one exists: a folder of thousands of entries is not read and sorted whole for it.
bool HasSubfolders(const QString& path, bool showHidden) {
    return QDirIterator(path, FolderFilter(showHidden)).hasNext();
}

// The label alone is not enough, because a real folder may bear that name; a real node has a path,
// a placeholder has none.
bool IsPlaceholder(const QTreeWidgetItem* node) {
    return node->text(0) == kPlaceholder && node->data(0, kPathRole).isNull();
}

// A node without children counts as not loaded even after it was opened and found empty, so
// callers that care look at childCount() as well.
bool IsLoaded(const QTreeWidgetItem* node) {
    return node->childCount() > 0 && !IsPlaceholder(node->child(0));
}

// The node counts as its own ancestor. A null node gives false, so currentItem() can be passed in
// unchecked.
bool IsAtOrBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    for (; node != nullptr; node = node->parent()) {
        if (node == ancestor) {
            return true;
        }
    }
    return false;
}

// Compares the cleaned text, so "/a/b/" equals "/a/b"; symbolic links are not resolved, and two
// routes to one folder stay different paths.
bool SamePath(const QString& a, const QString& b) {
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// The order of the tree's folders, as the list orders its entries by name.
bool NameLess(const QString& a, const QString& b) {
    // Names that differ only in case are told apart by the exact comparison, so the order is
    // definite: "Docs" comes before "docs".
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// The root already ends in a slash and is joined apart: "/" and "usr" give "/usr", not "//usr".
QString ChildPath(const QString& folder, const QString& name) {
    return QDir::cleanPath(folder) == QStringLiteral("/")
               ? QStringLiteral("/") + name
               : QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

}  // namespace

CZLDView::CZLDView(CMainFrame& frame, CZLDDoc& document, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_doc(document), m_tree(new QTreeWidget(this)) {
    setMinimumSize(120, 120);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    // Names are edited only through the rename command, never by a click.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // The point is in viewport coordinates, which is what itemAt() expects and why the
        // viewport does the mapping to global ones.
        QTreeWidgetItem* node = m_tree->itemAt(point);
        if (node != nullptr && !IsPlaceholder(node)) {
            OpenContextMenu(node, m_tree->viewport()->mapToGlobal(point));
        }
    });
    // itemChanged also fires when the program sets a label, icon or path. Code that does so on
    // nodes in the tree raises m_filling first, and OnItemChanged then ignores the signal.
    connect(m_tree, &QTreeWidget::itemChanged, this, &CZLDView::OnItemChanged);
    // Opening or closing a node selects it, so a command never acts on a node out of sight.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        // Children are read on each expansion, so closing and reopening a node brings it up to
        // date with the disk.
        FillChildren(node);
        if (!m_filling) {
            m_tree->setCurrentItem(node);
        }
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (!m_filling) {
            m_tree->setCurrentItem(node);
        }
    });
    // The caption lights while either PC pane has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Walks up from the focused widget, so focus in the inner tree or in a label editor counts
        // for the pane. A null widget, as when the application loses the focus, leaves the caption
        // unlit.
        bool active = false;
        for (QWidget* w = now; w != nullptr && !active; w = w->parentWidget()) {
            active = w == this || w == m_frame.PcListView();
        }
        SetCaptionIcon(active);
    });
    // This link drives the file list: whatever changes the current node, user or program, makes
    // the document read that node's folder.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
}

// The strip at the top is left free for paintEvent, which draws on this widget and not on the
// tree.
void CZLDView::resizeEvent(QResizeEvent*) {
    m_tree->setGeometry(BelowCaptionStrip(*this));
}

void CZLDView::paintEvent(QPaintEvent*) {
    const QIcon icon = QIcon::fromTheme(QStringLiteral("computer"),
                                        style()->standardIcon(QStyle::SP_ComputerIcon));
    PaintCaptionStrip(*this, icon, m_captionActive ? QIcon::Normal : QIcon::Disabled,
                      Text("PC ROOT", "IDS_MY_COMPUTER"));
}

// Repaints just the strip, and only when the state flips, as focus moves within a pane would
// otherwise redraw it for nothing.
void CZLDView::SetCaptionIcon(bool active) {
    if (m_captionActive != active) {
        m_captionActive = active;
        update(QRect(0, 0, width(), kCaptionHeight));
    }
}

// Appends the top-level nodes: home, the root, then mounted removable volumes. Home has to stay
// first, because RunFirstUpdate opens item 0. Nodes already there are not removed, so callers
// clear the tree beforehand.
void CZLDView::AddDrives() {
    static const QFileIconProvider provider;
    struct Drive {
        QString label;
        QString path;
        QIcon icon;
    };
    std::vector<Drive> drives;
    drives.push_back(
        {QStandardPaths::displayName(QStandardPaths::HomeLocation), QDir::homePath(),
         QIcon::fromTheme(QStringLiteral("user-home"), provider.icon(QFileIconProvider::Folder))});
    drives.push_back(
        {QStringLiteral("/"), QStringLiteral("/"), provider.icon(QFileIconProvider::Drive)});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The root has its own entry above and would otherwise appear twice.
        if (!volume.isValid() || !volume.isReady() || root == QStringLiteral("/")) {
            continue;
        }
        // Removable disks and discs are mounted where the desktop mounts them.
        if (root.startsWith(QStringLiteral("/media/")) ||
            root.startsWith(QStringLiteral("/run/media/")) ||
            root.startsWith(QStringLiteral("/mnt/"))) {
            // As the desktop labels a volume: by its label, else by the folder it is mounted on.
            const QString name = !volume.name().isEmpty() ? volume.name() : QDir(root).dirName();
            drives.push_back(
                {name, root,
                 QIcon::fromTheme(IsOnCdRom(root) ? QStringLiteral("media-optical")
                                                  : QStringLiteral("drive-removable-media"),
                                  provider.icon(QFileIconProvider::Drive))});
        }
    }
    // Setting icon and path on a node in the tree fires itemChanged, which must not pass for a
    // rename. The flag is simply lowered at the end, so this is not meant to run inside another
    // fill.
    m_filling = true;
    for (const Drive& drive : drives) {
        auto* node = new QTreeWidgetItem(m_tree, QStringList{drive.label});  // owned by the tree
        node->setIcon(0, drive.icon);
        node->setData(0, kPathRole, drive.path);
        // One subfolder is enough to earn the expand button; the folders themselves are read when
        // the node is opened.
        if (HasSubfolders(drive.path, m_doc.ShowHidden())) {
            new QTreeWidgetItem(node, QStringList{kPlaceholder});  // owned by its parent
        }
    }
    m_filling = false;
}

// Replaces the children of the node with what is on disk now. Every item below it is deleted, so
// pointers to them go stale and subfolders that were open come back closed.
void CZLDView::FillChildren(QTreeWidgetItem* node) {
    static const QFileIconProvider provider;
    // The earlier value is put back at the end instead of false, so a refill within a longer fill
    // does not lower the flag too soon.
    const bool filling = m_filling;
    m_filling = true;
    // The selection must not stay on a node that goes.
    if (m_tree->currentItem() != node && IsAtOrBelow(m_tree->currentItem(), node)) {
        m_tree->setCurrentItem(node);
    }
    qDeleteAll(node->takeChildren());
    const QString path = node->data(0, kPathRole).toString();
    // Left unsorted here because NameLess sorts below; AddChildNode relies on that same order to
    // find its place.
    QFileInfoList folders =
        QDir(path).entryInfoList(FolderFilter(m_doc.ShowHidden()), QDir::Unsorted);
    std::sort(folders.begin(), folders.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return NameLess(a.fileName(), b.fileName());
    });
    for (const QFileInfo& folder : folders) {
        auto* child = new QTreeWidgetItem(node, QStringList{folder.fileName()});  // owned by node
        child->setIcon(0, provider.icon(QFileIconProvider::Folder));
        child->setData(0, kPathRole, folder.filePath());
        // Drive nodes do not get this flag; the folders below them can be edited.
        child->setFlags(child->flags() | Qt::ItemIsEditable);
        if (HasSubfolders(folder.filePath(), m_doc.ShowHidden())) {
            new QTreeWidgetItem(child, QStringList{kPlaceholder});
        }
    }
    m_filling = filling;
}

// Expects a parent whose real children are loaded and in NameLess order. The new node goes before
// the first child that is not less: "beta" among "alpha" and "Gamma" lands at index 1.
QTreeWidgetItem* CZLDView::AddChildNode(QTreeWidgetItem* parent, const QString& path) {
    static const QFileIconProvider provider;
    const QString name = LastPathComponent(QDir::cleanPath(path));
    int at = 0;
    while (at < parent->childCount() && NameLess(parent->child(at)->text(0), name)) {
        ++at;
    }
    const bool filling = m_filling;
    m_filling = true;
    // Built outside the tree, so its icon, path and flags are set before the tree sees it.
    auto* child = new QTreeWidgetItem(QStringList{name});
    child->setIcon(0, provider.icon(QFileIconProvider::Folder));
    child->setData(0, kPathRole, QDir::cleanPath(path));
    child->setFlags(child->flags() | Qt::ItemIsEditable);
    parent->insertChild(at, child);  // owned by the parent
    if (HasSubfolders(path, m_doc.ShowHidden())) {
        new QTreeWidgetItem(child, QStringList{kPlaceholder});  // owned by child
    }
    m_filling = filling;
    return child;
}

// Brings the nodes of one folder in line with the disk by adding and removing single children, so
// subfolders that stay keep their nodes and remain open. With "a, b" shown and "b, c" on disk, "a"
// is deleted, "b" is untouched and "c" is inserted.
void CZLDView::FollowFolder(const QString& path) {
    QStringList onDisk;
    for (const QFileInfo& info :
         QDir(path).entryInfoList(FolderFilter(m_doc.ShowHidden()), QDir::Unsorted)) {
        onDisk.append(info.fileName());
    }
    // One folder can have several nodes, such as home at the top level and again below the root.
    // Children have longer paths than their parent, so deleting them does not remove another node
    // of this list.
    for (QTreeWidgetItem* node : FindNodesByPath(path)) {
        if (!IsLoaded(node)) {
            // Opening it reads it; until then its button says whether there is anything below.
            const bool button = node->childCount() > 0;
            if (!button && !onDisk.isEmpty()) {
                new QTreeWidgetItem(node, QStringList{kPlaceholder});  // owned by node
            } else if (button && onDisk.isEmpty() && !node->isExpanded()) {
                qDeleteAll(node->takeChildren());
            }
            continue;
        }
        QStringList shown;
        // Runs backwards so that deleting a child does not shift the indices still to be visited.
        for (int i = node->childCount() - 1; i >= 0; --i) {
            QTreeWidgetItem* child = node->child(i);
            if (onDisk.contains(child->text(0))) {
                shown.append(child->text(0));
                continue;
            }
            // The selection moves off a folder that went, which lists the folder above it.
            if (IsAtOrBelow(m_tree->currentItem(), child)) {
                m_tree->setCurrentItem(node);
            }
            delete child;  // takes its children along
        }
        for (const QString& name : onDisk) {
            if (!shown.contains(name)) {
                AddChildNode(node, ChildPath(path, name));
            }
        }
    }
}

// The iterator visits a parent before its children, so the paths come out in an order in which
// they could be opened again. Open nodes without real children are left out.
std::vector<QString> CZLDView::OpenFolders() const {
    std::vector<QString> folders;
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it) {
        if ((*it)->isExpanded() && IsLoaded(*it)) {
            folders.push_back(NodePath(*it));
        }
    }
    return folders;
}

bool CZLDView::Editing() const {
    return LabelEditorOpen(*m_tree);
}

void CZLDView::RunFirstUpdate() {
    m_tree->clear();
    AddDrives();
    // Making home current reads its folder into the list; expanding it then reads its subfolders
    // into the tree.
    if (QTreeWidgetItem* home = m_tree->topLevelItem(0)) {
        m_tree->setCurrentItem(home);
        home->setExpanded(true);
    }
}

// Rebuilds the tree from the disk and opens it again down to the selected folder. Other branches
// that were open end up closed.
void CZLDView::RefreshTree() {
    // The path is copied out now, since the nodes are about to be deleted.
    QString folder = SelectedFolder().isEmpty() ? QDir::homePath() : SelectedFolder();
    // A folder gone meanwhile gives way to its nearest parent that is still there.
    while (!QFileInfo(folder).isDir() && folder != QStringLiteral("/") && !folder.isEmpty()) {
        folder = QFileInfo(QDir::cleanPath(folder)).path();
    }
    // Signals are held back so that clearing and refilling neither list folders nor look like
    // edits.
    const bool blocked = m_tree->blockSignals(true);
    m_tree->clear();
    AddDrives();
    // With no current node, selecting the folder in RevealFolder counts as a move: it lists the
    // folder and returns true. False then means that the folder is not in the tree.
    m_tree->setCurrentItem(nullptr);
    m_tree->blockSignals(blocked);
    if (!RevealFolder(folder)) {
        RevealFolder(QDir::homePath());
    }
    if (QTreeWidgetItem* node = m_tree->currentItem()) {
        node->setExpanded(true);
    }
}

// Opens the tree down to the folder and selects it. The result says whether the last step moved
// the selection, so false means either not found or already current, and ShowFolder has to tell
// these apart. Closed nodes opened on the way become current in turn through the itemExpanded
// handler, even if the search then fails.
bool CZLDView::RevealFolder(const QString& folder) {
    const QString wanted = QDir::cleanPath(folder);
    // The deepest drive that holds the folder, then down through its subfolders.
    QTreeWidgetItem* best = nullptr;
    // The longest matching root wins: "/home/user/docs" lies below both "/" and "/home/user", and
    // the walk starts at the latter.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* drive = m_tree->topLevelItem(i);
        const QString root = QDir::cleanPath(drive->data(0, kPathRole).toString());
        // The added slash keeps "/home/ab" from counting as inside "/home/a"; the root already has
        // its slash.
        const bool holds =
            wanted == root ||
            wanted.startsWith(root == QStringLiteral("/") ? root : root + QLatin1Char('/'));
        if (holds && (best == nullptr ||
                      root.size() > QDir::cleanPath(best->data(0, kPathRole).toString()).size())) {
            best = drive;
        }
    }
    const auto childOnTheWay = [&wanted](QTreeWidgetItem* parent) -> QTreeWidgetItem* {
        for (int i = 0; i < parent->childCount(); ++i) {
            const QString path = QDir::cleanPath(parent->child(i)->data(0, kPathRole).toString());
            if (wanted == path || wanted.startsWith(path + QLatin1Char('/'))) {
                return parent->child(i);
            }
        }
        return nullptr;
    };
    QTreeWidgetItem* node = best;
    while (node != nullptr && QDir::cleanPath(node->data(0, kPathRole).toString()) != wanted) {
        // Opening a closed node reads its children through the itemExpanded handler. A node
        // already open sends no such signal, so its children may be older than the disk.
        const bool wasOpen = node->isExpanded();
        node->setExpanded(true);
        QTreeWidgetItem* next = childOnTheWay(node);
        if (next == nullptr && wasOpen) {
            // Opened before the folder was made elsewhere: read it again.
            FillChildren(node);
            next = childOnTheWay(node);
        }
        node = next;
    }
    if (node == nullptr) {
        return false;
    }
    const bool moved = m_tree->currentItem() != node;
    m_tree->setCurrentItem(node);
    m_tree->scrollToItem(node);
    return moved;
}

// False from RevealFolder may just mean that the folder was current already; comparing paths rules
// that out before the document is asked directly.
void CZLDView::ShowFolder(const QString& folder) {
    if (!RevealFolder(folder) && !SamePath(SelectedFolder(), folder)) {
        // Not in the tree (hidden, or below no drive): the list shows it all the same.
        m_doc.ReadPcFolder(QDir::cleanPath(folder));
    }
}

// This is the folder of the tree's current node. The folder listed, GetPcPath(), can differ after
// ShowFolder listed one that the tree does not hold.
QString CZLDView::SelectedFolder() const {
    QTreeWidgetItem* node = m_tree->currentItem();
    return node != nullptr ? node->data(0, kPathRole).toString() : QString();
}

void CZLDView::OnSelectionChanged(QTreeWidgetItem* current) {
    // The current item becomes null when the tree empties; the list then keeps what it shows.
    if (current == nullptr) {
        return;
    }
    // The list refills, sorts and updates its strip as the folder is read.
    m_doc.ReadPcFolder(current->data(0, kPathRole).toString());
    if (!m_firstListed) {
        m_firstListed = true;
        // The loading window goes at its next tick once the first folder is listed.
        CLoadingWnd::SetTickCounter(58);
    }
}

// "/home/user/" gives "/home" and "/home" gives "/". The root and an empty path give an empty
// string, which switches the folder-up command off.
QString CZLDView::FolderAbove(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty() || clean == QStringLiteral("/")) {
        return QString();
    }
    const QString parent = QFileInfo(clean).path();
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

// Drive here means any top-level node, home and the root included. Rename, delete and node removal
// leave these alone.
bool CZLDView::IsDriveNode(const QTreeWidgetItem* node) {
    return node != nullptr && node->parent() == nullptr;
}

// Empty for a null node and for a placeholder, so callers can use it without testing first.
QString CZLDView::NodePath(const QTreeWidgetItem* node) {
    return node != nullptr ? node->data(0, kPathRole).toString() : QString();
}

// Searches closed branches too, but finds only nodes that have been read so far. The pointers hold
// until the tree next changes.
std::vector<QTreeWidgetItem*> CZLDView::FindNodesByPath(const QString& path) const {
    std::vector<QTreeWidgetItem*> nodes;
    if (path.isEmpty()) {
        return nodes;
    }
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it) {
        if (!IsPlaceholder(*it) && SamePath(NodePath(*it), path)) {
            nodes.push_back(*it);
        }
    }
    return nodes;
}

// Shows a folder already made on disk below each loaded node of its parent. Returns the first node
// added, or null when no parent was loaded or the folder was there already.
QTreeWidgetItem* CZLDView::AddFolderNode(const QString& path) {
    QTreeWidgetItem* first = nullptr;
    for (QTreeWidgetItem* parent : FindNodesByPath(ParentFolder(QDir::cleanPath(path)))) {
        if (!IsLoaded(parent)) {
            // Loading reads the new folder; until then the parent shows it can be opened.
            if (parent->childCount() == 0) {
                new QTreeWidgetItem(parent, QStringList{kPlaceholder});  // owned by parent
            }
            continue;
        }
        bool present = false;
        // A reading of the parent may have picked the folder up already; a second node for it must
        // not appear.
        for (int i = 0; i < parent->childCount(); ++i) {
            present = present || SamePath(NodePath(parent->child(i)), path);
        }
        if (present) {
            continue;
        }
        QTreeWidgetItem* child = AddChildNode(parent, path);
        if (first == nullptr) {
            first = child;
        }
    }
    return first;
}

void CZLDView::RemoveFolderNode(const QString& path) {
    for (QTreeWidgetItem* node : FindNodesByPath(path)) {
        if (IsDriveNode(node)) {
            continue;
        }
        // The selection goes to the parent before the delete, which also lists the parent's
        // folder.
        if (IsAtOrBelow(m_tree->currentItem(), node)) {
            m_tree->setCurrentItem(node->parent());
        }
        delete node;  // takes its children along
    }
}

// Gives a node its new name and path in place, so pointers to the node itself stay valid while
// those to its children do not.
void CZLDView::Relabel(QTreeWidgetItem* node, const QString& path) {
    // The children are deleted below, so a selection among them moves up to this node first.
    if (IsAtOrBelow(m_tree->currentItem(), node) && m_tree->currentItem() != node) {
        m_tree->setCurrentItem(node);
    }
    // With the flag up, the new label is not taken for a typed rename and the collapse does not
    // select the node.
    m_filling = true;
    node->setText(0, LastPathComponent(path));
    node->setData(0, kPathRole, QDir::cleanPath(path));
    // The paths below changed with it: they are read again when the node is opened.
    qDeleteAll(node->takeChildren());
    if (HasSubfolders(path, m_doc.ShowHidden())) {
        new QTreeWidgetItem(node, QStringList{kPlaceholder});  // owned by node
    }
    // Left closed so that the next opening fires itemExpanded, which reads the children under the
    // new path.
    node->setExpanded(false);
    m_filling = false;
}

// Several nodes may show the folder, and each one below a drive is relabelled; the drive nodes
// keep label and path.
void CZLDView::RenameFolderNode(const QString& oldPath, const QString& newPath) {
    for (QTreeWidgetItem* node : FindNodesByPath(oldPath)) {
        if (!IsDriveNode(node)) {
            Relabel(node, newPath);
        }
    }
}

// Reads the folder again only if the list is showing it; the status strip is updated in either
// case.
void CZLDView::ListIfShown(const QString& folder) {
    if (SamePath(m_doc.GetPcPath(), folder)) {
        m_doc.ReadPcFolder(m_doc.GetPcPath());
    }
    m_frame.PcListView()->UpdateStatusStrip();
}

// The right-clicked node if it is still in the tree under the path it had then, otherwise the
// current node. A node renamed since no longer matches its saved path and gives way to the current
// one.
QTreeWidgetItem* CZLDView::ActedOnNode() const {
    if (m_contextNode != nullptr) {
        // A node that went meanwhile is never touched.
        const std::vector<QTreeWidgetItem*> still = FindNodesByPath(m_contextPath);
        // m_contextNode may point to a deleted item, so it is compared with live pointers and not
        // dereferenced.
        if (std::find(still.begin(), still.end(), m_contextNode) != still.end()) {
            return m_contextNode;
        }
    }
    return m_tree->currentItem();
}

// Both the read-only state and the file system type must match, so a UDF volume mounted for
// writing does not count.
bool CZLDView::IsOnCdRom(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QStorageInfo volume(path);
    const QByteArray type = volume.fileSystemType();
    return volume.isValid() && volume.isReadOnly() && (type == "iso9660" || type == "udf");
}

void CZLDView::OpenContextMenu(QTreeWidgetItem* node, const QPoint& global) {
    if (node == nullptr || IsPlaceholder(node)) {
        return;
    }
    // The right-clicked node stays the one the folder commands act on, from this menu or the
    // main menu, until one of them is done with it.
    m_contextNode = node;
    // The path is saved beside the pointer because ActedOnNode needs it to check that the pointer
    // is still good.
    m_contextPath = NodePath(node);
    QMenu menu(this);
    const char* section = "TREE UP CONTEXT";
    QAction* newFolder = menu.addAction(Text(section, "ID_FOLDER_NEW"));
    menu.addSeparator();
    QAction* rename = menu.addAction(Text(section, "ID_FILE_RENAME"));
    QAction* remove = menu.addAction(Text(section, "ID_FILE_DELETE"));
    menu.addSeparator();
    QAction* properties = menu.addAction(Text(section, "ID_INFORMATION"));
    // The states the menus and keys show for the node, now the acted-on one.
    newFolder->setEnabled(CommandEnabledIn(*this, cmd::kFolderNew));
    rename->setEnabled(CommandEnabledIn(*this, cmd::kFileRename));
    remove->setEnabled(CommandEnabledIn(*this, cmd::kFileDelete));
    AssignMnemonics(menu);
    QAction* chosen = menu.exec(global);
    // The menu ran its own event loop: act only on a node that is still in the tree.
    if (chosen == nullptr || ActedOnNode() != node) {
        return;
    }
    OnCommand(chosen == newFolder    ? cmd::kFolderNew
              : chosen == rename     ? cmd::kFileRename
              : chosen == remove     ? cmd::kFileDelete
              : chosen == properties ? cmd::kProperties
                                     : 0);
}

// An explicit editItem() works although the edit triggers are off. The typed name comes back
// through itemChanged to OnItemChanged.
void CZLDView::BeginRename(QTreeWidgetItem* node) {
    if (node == nullptr || IsDriveNode(node)) {
        return;
    }
    m_tree->setFocus();
    m_tree->scrollToItem(node);
    m_tree->editItem(node, 0);
}

// First half of a rename. The typed label is taken out and the old one put back, then
// OnNodeRenamed does the work once the editor has closed. Changes made by the program, and those
// on drives or on nodes without a path, are passed over.
void CZLDView::OnItemChanged(QTreeWidgetItem* node, int column) {
    if (m_filling || column != 0 || IsDriveNode(node) || NodePath(node).isEmpty()) {
        return;
    }
    const QString path = NodePath(node);
    const QString typed = node->text(0);
    const QString oldName = LastPathComponent(path);
    if (typed == oldName) {
        return;
    }
    // The label shows the new name only once the folder has it.
    m_filling = true;
    node->setText(0, oldName);
    m_filling = false;
    // The editor is still closing: answer from the event queue.
    QTimer::singleShot(0, this, [this, node, path, typed] {
        // The tree may have changed before the event queue got here, so the captured pointer is
        // used only if it is still among the live nodes of that path.
        const std::vector<QTreeWidgetItem*> still = FindNodesByPath(path);
        if (std::find(still.begin(), still.end(), node) != still.end()) {
            OnNodeRenamed(node, typed);
        }
    });
}

// Renames on disk first and touches the tree only on success, so after a refusal the label still
// matches the folder. An empty or unusable name reopens the editor.
void CZLDView::OnNodeRenamed(QTreeWidgetItem* node, const QString& typed) {
    const QString oldPath = NodePath(node);
    const QString parent = ParentFolder(oldPath);
    if (typed.isEmpty() || !IsUsableName(typed)) {
        ShowMessageBox(
            this, Text("MESSAGE_CAPTION", "IDS_RENAME"),
            Text("ETC", typed.isEmpty() ? "IDS_PLEASE_NAME_A_FILE" : "IDS_NAME_NOT_ALLOWED"),
            BoxIcon::Stop);
        BeginRename(node);
        return;
    }
    const QString newPath = ChildPath(parent, typed);
    // A name already in use skips the rename and is reported as EEXIST; otherwise errno tells why
    // the rename failed.
    const bool taken = PathIsTaken(newPath);
    if (taken || !RenameWithoutReplacing(oldPath, newPath)) {
        const RenameRefusal refusal =
            RenameRefusalFor(node->text(0), typed, taken ? EEXIST : errno);
        ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_ERROR_OCCURS_DURING_RENAMING"),
                       refusal.text, BoxIcon::Stop);
        if (refusal.editAgain) {
            BeginRename(node);
        }
        return;
    }
    // Taken before the nodes are relabelled, since that can move the selection and so change the
    // folder the document shows.
    const QString shown = m_doc.GetPcPath();
    RenameFolderNode(oldPath, newPath);
    // The slash keeps a sibling apart: after renaming "/a/old", a list showing "/a/older" is not
    // concerned.
    if (SamePath(shown, oldPath) || shown.startsWith(QDir::cleanPath(oldPath) + QLatin1Char('/'))) {
        // The list showed the renamed folder (or one inside it): show it under its new name.
        m_doc.ReadPcFolder(NodePath(m_tree->currentItem()));
        m_frame.PcListView()->UpdateStatusStrip();
    } else {
        ListIfShown(parent);
    }
}

// Makes the folder on disk, brings tree and list up to date, then opens the editor on the new node
// so the user can name it.
void CZLDView::NewFolder(QTreeWidgetItem* target) {
    if (target == nullptr) {
        return;
    }
    const QString folder = NodePath(target);
    const QString path = ChildPath(folder, NextNewFolderName(folder));
    // Without a folder on disk, tree, list and the right-clicked node stay as they were.
    if (!CreatePcFolder(this, path)) {
        return;
    }
    m_contextNode = nullptr;
    m_tree->setCurrentItem(target);
    // An open node would send no itemExpanded, so its children are read directly.
    if (target->isExpanded()) {
        FillChildren(target);
    } else {
        target->setExpanded(true);  // reads the children, the new folder among them
    }
    // Selecting the target lists it only if it was not current before; this covers the case in
    // which it was.
    ListIfShown(folder);
    // The children were all made anew, so the new folder is found by its path.
    for (int i = 0; i < target->childCount(); ++i) {
        if (SamePath(NodePath(target->child(i)), path)) {
            BeginRename(target->child(i));
            break;
        }
    }
}

// Deletes after a mount check and a question. The node is removed from the tree only once the
// deletion has succeeded.
void CZLDView::DeleteFolder(QTreeWidgetItem* node, bool permanently) {
    if (node == nullptr || IsDriveNode(node)) {
        return;
    }
    const QString path = NodePath(node);
    if (!NoMountInside(this, {path})) {
        return;
    }
    // This one value picks both the wording of the question and the action, so a volume without a
    // Trash asks about, and does, a permanent delete.
    const bool toTrash = !permanently && VolumeHasTrash(path);
    if (ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                       DeleteQuestionFor(1, node->text(0), toTrash), BoxIcon::Question,
                       BoxButtons::YesNo) != BoxAnswer::Yes) {
        return;
    }
    // Cleared only after a Yes; if the user declines, the right-clicked node stays the one acted
    // on.
    m_contextNode = nullptr;
    const QString parent = ParentFolder(path);
    if (toTrash ? TrashPcEntry(this, path) : DeletePcFolder(this, path)) {
        RemoveFolderNode(path);
        ListIfShown(parent);
        return;
    }
    // Part of it may be gone: show what is left.
    const std::vector<QTreeWidgetItem*> still = FindNodesByPath(path);
    if (std::find(still.begin(), still.end(), node) != still.end() && node->isExpanded()) {
        FillChildren(node);
    }
    ListIfShown(m_doc.GetPcPath());
}

// The result says whether the id belongs to this view. A command stopped by the gate does nothing
// but still counts as handled.
bool CZLDView::OnCommand(int id) {
    // The context menu calls here directly: the frame's gate is asked as the router asks it.
    const bool free = !m_frame.CommandBlocked(id);
    switch (id) {
        case cmd::kFolderNew:
            if (free) {
                NewFolder(ActedOnNode());
            }
            return true;
        case cmd::kFileRename:
            if (free) {
                BeginRename(ActedOnNode());
                // BeginRename only opens the editor, so the right-clicked node is released here;
                // NewFolder and DeleteFolder release it themselves once they go ahead.
                m_contextNode = nullptr;
            }
            return true;
        // Showing properties changes nothing on disk; it skips the gate and keeps the
        // right-clicked node.
        case cmd::kProperties:
            if (QTreeWidgetItem* node = ActedOnNode()) {
                ShowPcProperties(this, NodePath(node));
            }
            return true;
        case cmd::kFileDelete:
        case cmd::kFileDeletePermanently:
            if (free) {
                DeleteFolder(ActedOnNode(), id == cmd::kFileDeletePermanently);
            }
            return true;
        case cmd::kFolderUp:
            // Starts from the selected folder, not from a right-clicked one, as does the state in
            // OnUpdateCommand.
            if (const QString parent = FolderAbove(SelectedFolder()); !parent.isEmpty()) {
                ShowFolder(parent);
            }
            return true;
        case cmd::kRefresh:
            m_frame.RefreshAllPanes();
            return true;
        default:
            return false;
    }
}

// Sets the state for the same node that OnCommand would act on, so both must keep using
// ActedOnNode. False leaves an id to others, with its state untouched.
bool CZLDView::OnUpdateCommand(int id, CommandState& state) {
    // Shut by the frame's gate like every command it names, so the context menu, which reads
    // these states, offers only what will run.
    const bool free = !m_frame.CommandBlocked(id);
    QTreeWidgetItem* node = ActedOnNode();
    switch (id) {
        case cmd::kFolderNew:
            // A drive node may get a new folder, though it can be neither renamed nor deleted; a
            // read-only disc allows none of these.
            state.enabled = free && node != nullptr && !IsOnCdRom(NodePath(node));
            return true;
        case cmd::kFileRename:
        case cmd::kFileDelete:
        case cmd::kFileDeletePermanently:
            state.enabled =
                free && node != nullptr && !IsDriveNode(node) && !IsOnCdRom(NodePath(node));
            return true;
        case cmd::kFolderUp:
            state.enabled = !FolderAbove(SelectedFolder()).isEmpty();
            return true;
        case cmd::kRefresh:
            state.enabled = true;
            return true;
        case cmd::kProperties:
            state.enabled = node != nullptr;
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
