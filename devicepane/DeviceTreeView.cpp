// SPDX-License-Identifier: MIT
#include "DeviceTreeView.h"

#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include "DeviceListView.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/RecorderWatcher.h"
#include "app/frame/ZLDDoc.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/DeviceNameText.h"
#include "app/texts/Texts.h"
#include "app/windows/CaptionStrip.h"
#include "app/windows/MessageBox.h"
#include "app/windows/Mnemonics.h"

namespace kemo::app {

namespace {

// Qt leaves the roles from Qt::UserRole upward to the application, so these cannot collide with
// the text, icon or tool tip data of an item.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
// The folder's name as paths take it (bytes the code page cannot decode kept as escapes);
// the label shows it readably.
constexpr int kNameRole = Qt::UserRole + 3;

// An edit in place changes the label and leaves the stored name alone, so until SetNodeName runs
// again a path still carries the name set before the edit. An item without a stored name falls
// back to its label.
QString NodeName(const QTreeWidgetItem* node) {
    const QVariant name = node->data(0, kNameRole);
    return name.isValid() ? name.toString() : node->text(0);
}

// On an item already in the tree these calls send itemChanged, which for the node being edited
// would pass for a finished edit. RenameFolderNode therefore blocks signals around the call;
// InsertNode calls it before the item belongs to a tree.
void SetNodeName(QTreeWidgetItem* node, const QString& name) {
    node->setText(0, ShownDeviceName(name));
    node->setData(0, kNameRole, name);
    node->setToolTip(0, DeviceNameBytesTip(name));
}

// True when the node is the ancestor or lies below it.
bool IsInside(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    // The walk starts at the node itself, so a node counts as inside itself. A null node gives
    // false, which lets callers pass remembered pointers that may be unset.
    for (; node != nullptr; node = node->parent()) {
        if (node == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- the tree control
// -----------------------------------------------------------------------------

CDeviceTreeCtrl::CDeviceTreeCtrl(CMainFrame& frame, QWidget* parent)
    : QTreeWidget(parent), m_frame(frame) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setColumnCount(1);
    // With the view's own triggers off, an edit starts through BeginLabelEdit, which records the
    // node and its old label first. An edit begun without that record would be ignored by the
    // itemChanged handler below.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // This also fires when code calls setCurrentItem, so moving the selection from code lists the
    // folder just as a click does. Code that must not list sets m_rebuilding or blocks signals.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { OnExpandOrCollapse(node, false); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* node) { OnExpandOrCollapse(node, true); });
    // itemChanged arrives for any data change of an item, not just for a typed name. The
    // comparison with m_editingNode picks out the end of an edit.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (item == m_editingNode) {
            OnEditFinished(item, item->text(0));
        }
    });
}

// The theme icon is taken where the desktop theme has one, otherwise the second argument. The
// storage nodes pass 5 for C: and 4 for D:. Folder nodes pass 2, which has no case of its own and
// gets the plain folder icon from the default branch.
QIcon CDeviceTreeCtrl::ImageFor(int image) const {
    static const QFileIconProvider provider;
    switch (image) {
        case 3:
            return QIcon::fromTheme(QStringLiteral("folder-open"),
                                    provider.icon(QFileIconProvider::Folder));
        case 4:
            return QIcon::fromTheme(QStringLiteral("media-flash"),
                                    style()->standardIcon(QStyle::SP_DriveFDIcon));
        case 5:
            return QIcon::fromTheme(QStringLiteral("drive-harddisk"),
                                    style()->standardIcon(QStyle::SP_DriveHDIcon));
        default:
            return provider.icon(QFileIconProvider::Folder);
    }
}

// Builds the path from the node up to its root by putting each name in front. A root gives just
// its first two characters, so "C:[System]" with a child "Music" becomes "C:\Music", and the root
// alone gives "C:" without a backslash. A null node gives an empty string.
QString CDeviceTreeCtrl::GetNodePath(QTreeWidgetItem* node) const {
    if (node == nullptr) {
        return QString();
    }
    QStringList parts;
    for (QTreeWidgetItem* n = node; n != nullptr; n = n->parent()) {
        parts.prepend(n->parent() == nullptr ? NodeName(n).left(2) : NodeName(n));
    }
    return parts.join(QLatin1Char('\\'));
}

QTreeWidgetItem* CDeviceTreeCtrl::FindNodeByPath(const QString& path) const {
    // Both sides of the comparison get the trailing backslash, so a caller may pass "C:\" although
    // GetNodePath gives "C:" for the root. The comparison is case sensitive.
    const QString wanted = EnsureTrailingBackslash(path);
    // Only visible nodes are seen: those whose ancestors are expanded.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk =
        [&](QTreeWidgetItem* node) -> QTreeWidgetItem* {
        if (EnsureTrailingBackslash(GetNodePath(node)) == wanted) {
            return node;
        }
        // The node itself was compared above, so a closed folder can be found; the search just
        // does not go below it. Callers that need a deeper node must open its ancestors first, as
        // WithFoldersAboveOpen does.
        if (!node->isExpanded()) {
            return nullptr;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            if (QTreeWidgetItem* found = walk(node->child(i))) {
                return found;
            }
        }
        return nullptr;
    };
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = walk(topLevelItem(i))) {
            return found;
        }
    }
    return nullptr;
}

QTreeWidgetItem* CDeviceTreeCtrl::InsertNode(const QString& label, QTreeWidgetItem* parent,
                                             int image, int selectedImage) {
    auto* node = new QTreeWidgetItem();  // owned by the tree once inserted
    SetNodeName(node, label);
    node->setData(0, kImageRole, image);
    node->setData(0, kSelectedImageRole, selectedImage);
    node->setIcon(0, ImageFor(image));
    // A new QTreeWidgetItem is not editable, and editItem would refuse it. Folders get the flag
    // here; the storage nodes, which have no parent, stay without it.
    if (parent != nullptr) {
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    // Siblings stay in label order.
    const int count = parent != nullptr ? parent->childCount() : topLevelItemCount();
    int at = 0;
    // Stops at the first sibling whose label sorts after the new one, ignoring case. With "Album"
    // and "music" present, "Live" passes "Album", stops at "music" and goes in at index 1. A label
    // equal to an existing one lands behind it.
    while (at < count) {
        QTreeWidgetItem* sibling = parent != nullptr ? parent->child(at) : topLevelItem(at);
        if (QString::compare(sibling->text(0), node->text(0), Qt::CaseInsensitive) > 0) {
            break;
        }
        ++at;
    }
    // This holds back the signals of the widget, not those of its model, so the view still learns
    // of the new row while the handlers connected in the constructor stay quiet.
    const bool blocked = blockSignals(true);
    if (parent != nullptr) {
        parent->insertChild(at, node);
    } else {
        insertTopLevelItem(at, node);
    }
    blockSignals(blocked);
    return node;
}

// Returns null when the parent folder is not among the nodes FindNodeByPath can see. That includes
// a parent lying below a closed folder, whose children are read when it is opened.
QTreeWidgetItem* CDeviceTreeCtrl::AddFolderNode(const QString& path) {
    QTreeWidgetItem* parent = FindNodeByPath(EnsureTrailingBackslash(ParentFolder(path)));
    if (parent == nullptr) {
        return nullptr;
    }
    return InsertNode(LastPathComponent(path), parent, 2, 3);
}

// Just the last component of the new path is used, so the node stays under its present parent.
// Nodes below it need no change, because GetNodePath builds their paths from the names above them.
// An old path that is not visible changes nothing.
void CDeviceTreeCtrl::RenameFolderNode(const QString& oldPath, const QString& newPath) {
    if (QTreeWidgetItem* node = FindNodeByPath(oldPath)) {
        const bool blocked = blockSignals(true);
        SetNodeName(node, LastPathComponent(newPath));
        blockSignals(blocked);
        // Its siblings stay in name order, as a read of the folder gives them.
        SortChildren(node->parent());
    }
}

void CDeviceTreeCtrl::RemoveChildren(QTreeWidgetItem* node) {
    if (node == nullptr || node->childCount() == 0) {
        return;
    }
    const bool blocked = blockSignals(true);
    // The children are detached with signals blocked, so the view moving its current item off a
    // removed row does not start a listing. Each child keeps its own subtree, so the walk up from
    // a remembered node below still ends at that child.
    const QList<QTreeWidgetItem*> children = node->takeChildren();
    blockSignals(blocked);
    for (QTreeWidgetItem* child : children) {
        // No remembered node may outlive its item, however deep below the child it lies.
        if (IsInside(m_currentNode, child)) {
            m_currentNode = nullptr;
        }
        if (IsInside(m_contextNode, child)) {
            m_contextNode = nullptr;
        }
        if (IsInside(m_editingNode, child)) {
            m_editingNode = nullptr;
        }
        delete child;
    }
}

void CDeviceTreeCtrl::RemoveNode(QTreeWidgetItem* node) {
    if (node == nullptr) {
        return;
    }
    // The remembered pointers are tested while the node still exists, since IsInside follows
    // parent pointers that the delete at the end makes invalid.
    const auto inside = [node](const QTreeWidgetItem* n) { return IsInside(n, node); };
    if (inside(m_contextNode)) {
        m_contextNode = nullptr;
    }
    if (inside(m_editingNode)) {
        m_editingNode = nullptr;
    }
    // The current node must not outlive its item: the selection goes to the parent, whose
    // folder is the one re-listed after a delete from the tree.
    if (inside(m_currentNode) || inside(currentItem())) {
        if (node->parent() != nullptr) {
            setCurrentItem(node->parent());
        } else {
            SelectNode(nullptr);
        }
        // The selection call does not always replace m_currentNode: SelectNode(nullptr) runs with
        // m_rebuilding set, and setCurrentItem sends nothing when the parent is already the
        // current item. A pointer still inside the subtree is cleared here.
        if (inside(m_currentNode)) {
            m_currentNode = nullptr;
        }
    }
    // Deleting a tree item takes it out of its tree and deletes the items below it.
    delete node;
}

// While m_rebuilding is set, the selection and expansion handlers return at once, so clearing the
// tree reads nothing from the recorder. Node pointers taken before this call are dead afterwards;
// callers that go on must look their nodes up again by path.
void CDeviceTreeCtrl::Empty() {
    m_rebuilding = true;
    setCurrentItem(nullptr);
    clear();
    m_currentNode = nullptr;
    m_contextNode = nullptr;
    m_editingNode = nullptr;
    m_rebuilding = false;
}

void CDeviceTreeCtrl::SelectNode(QTreeWidgetItem* node) {
    if (node == nullptr) {
        // Clears the selection in the view without a listing. m_currentNode keeps its value,
        // because the handler that would change it returns early.
        m_rebuilding = true;
        setCurrentItem(nullptr);
        m_rebuilding = false;
        return;
    }
    if (currentItem() == node) {
        // Selecting the selected node lists it again, as a fresh selection does.
        OnSelectionChanged(node);
        return;
    }
    // The returned item may be a different one from the item passed in, since opening a folder
    // above replaces its children. It is null when the path no longer exists, and the selection
    // then stays where it is.
    node = WithFoldersAboveOpen(node);
    if (node != nullptr) {
        setCurrentItem(node);
    }
}

QTreeWidgetItem* CDeviceTreeCtrl::WithFoldersAboveOpen(QTreeWidgetItem* node) {
    // The view opens closed folders above a node it is asked to show, and opening one reads its
    // children anew, the node among them: they are opened here first, from the top, and the
    // node is looked up by its path after.
    std::vector<QString> above;
    bool closed = false;
    for (QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent()) {
        above.push_back(GetNodePath(parent));
        closed = closed || !parent->isExpanded();
    }
    if (!closed) {
        return node;
    }
    const QString path = GetNodePath(node);
    // The list was gathered from the node upward, so it is walked backwards. For "C:\A\B" it holds
    // "C:\A", then "C:", and C: is opened first. Each folder is looked up anew, because opening
    // the one before may have replaced its item.
    for (auto folder = above.rbegin(); folder != above.rend(); ++folder) {
        QTreeWidgetItem* open = FindNodeByPath(*folder);
        if (open == nullptr) {
            return nullptr;
        }
        if (!open->isExpanded()) {
            open->setExpanded(true);
        }
    }
    return FindNodeByPath(path);
}

void CDeviceTreeCtrl::SortChildren(QTreeWidgetItem* node) {
    if (node != nullptr) {
        const bool blocked = blockSignals(true);
        node->sortChildren(0, Qt::AscendingOrder);
        blockSignals(blocked);
    }
}

// A node picked by context menu goes before the selected one. It stays in force until
// ClearContextNode is called or the node is removed, so a command takes its node from here before
// it clears the context.
QTreeWidgetItem* CDeviceTreeCtrl::ActedOnNode() const {
    return m_contextNode != nullptr ? m_contextNode : m_currentNode;
}

void CDeviceTreeCtrl::AddStorageRoots() {
    CTSQView* view = m_frame.DeviceTreeView();
    QTreeWidgetItem* system = InsertNode(QStringLiteral("C:[System]"), nullptr, 5, 5);
    QTreeWidgetItem* sdCard = InsertNode(QStringLiteral("D:[SDCard]"), nullptr, 4, 4);
    // Path and node are pushed in pairs so that one index serves both lists. The D: node is always
    // shown, but it is queued for probing only when the view reports the device identity as read.
    m_frame.m_aProbePath.push_back(QStringLiteral("C:"));
    m_frame.m_aProbeNode.push_back(system);
    if (view != nullptr && view->IdentityRead()) {
        m_frame.m_aProbePath.push_back(QStringLiteral("D:"));
        m_frame.m_aProbeNode.push_back(sdCard);
    }
    m_frame.m_pTreeExpansionNode = nullptr;
    m_frame.ProbeTreeFolder(m_frame.m_nProbeIndex);
}

void CDeviceTreeCtrl::RefreshTree() {
    // The path must be taken before Empty, which deletes the current node. While the new roots are
    // closed, the search below sees nothing but them: a remembered "D:\" is selected again,
    // whereas "C:\Music\" falls back to the first root.
    const QString remembered = EnsureTrailingBackslash(GetNodePath(m_currentNode));
    Empty();
    AddStorageRoots();
    QTreeWidgetItem* node = FindNodeByPath(remembered);
    if (node == nullptr) {
        node = topLevelItem(0);
    }
    if (node != nullptr) {
        SelectNode(node);
        node->setExpanded(true);
        SortChildren(node);
    }
}

// Any letter other than C or c stands for the SD card. The state window is updated with the status
// even when the read fails, so it can show the failure; the result tells the caller whether the
// storage answered.
bool CDeviceTreeCtrl::ShowStorageInfo(const QString& letter) {
    const bool system = letter == QStringLiteral("C") || letter == QStringLiteral("c");
    DriveInfo info;
    const LinkStatus status =
        m_frame.Door().ReadDriveInfo(system ? DeviceArea::System : DeviceArea::SdCard, info);
    m_frame.UpdateStateWindow(system ? 0 : 1, status, info);
    return status == LinkStatus::Ok;
}

void CDeviceTreeCtrl::ListCurrentNode() {
    OnSelectionChanged(m_currentNode);
}

void CDeviceTreeCtrl::OnSelectionChanged(QTreeWidgetItem* node) {
    if (m_rebuilding || node == nullptr) {
        return;
    }
    // The node is remembered before the check below, so a selection made during an operation is
    // still the one that ListCurrentNode lists later.
    m_currentNode = node;
    // While an operation runs the selection only moves; the recorder is not asked.
    if (!m_frame.MayUseDevice()) {
        return;
    }
    CZLDDoc& doc = m_frame.Document();
    const QString path = GetNodePath(node);
    if (!doc.CheckConnection()) {
        // The counter lets the first failed check through and keeps later ones silent while it is
        // above zero. It is raised before the tree is emptied and the box opens, because the box
        // runs an event loop in which another selection can arrive.
        if (m_notConnectedCount++ == 0) {
            // Path and letter are copies taken before Empty deletes the node; the node must not be
            // used after that call.
            const QString letter = path.left(1);
            Empty();
            m_frame.DeviceListView()->DeleteAllItems();
            m_frame.DeviceListView()->UpdateStatusStrip();
            ShowStorageInfo(letter);
            ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_KEMO_CONNECTION_CHECK"),
                           NotConnectedText(), BoxIcon::Stop);
        }
        return;
    }
    if (path.startsWith(QLatin1Char('C'))) {
        m_frame.m_bTreeRequest = 1;
        m_frame.ListDeviceFolder(path);
    } else if (path.startsWith(QLatin1Char('D'))) {
        m_frame.m_bStateWindowRequest = 1;
        // The SD card must answer the drive query before its folder is listed. Without an answer
        // the selection moves to C: and the children shown under D: are removed.
        if (ShowStorageInfo(QStringLiteral("D"))) {
            m_frame.m_bTreeRequest = 1;
            m_frame.ListDeviceFolder(path);
            return;
        }
        // Selecting C: lists it and may find the recorder gone, which empties the tree: the
        // SD card node is looked up only afterwards, and when it is gone so is the recorder,
        // which the user has been told.
        if (QTreeWidgetItem* system = FindNodeByPath(QStringLiteral("C:\\"))) {
            SelectNode(system);
        }
        if (QTreeWidgetItem* sdCard = FindNodeByPath(QStringLiteral("D:\\"))) {
            RemoveChildren(sdCard);
            ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_SD_MEMORY_CARD_INSERT"),
                           Text("LOADSTRING", "IDS_MSG_SD_NOT_INSERTED"), BoxIcon::Stop);
        }
    }
}

void CDeviceTreeCtrl::OnExpandOrCollapse(QTreeWidgetItem* node, bool collapsed) {
    if (m_rebuilding) {
        return;
    }
    // A collapse that hides the current node selects the collapsed one, so that the commands
    // acting on the current folder (up, new folder) still have it.
    const bool hidesCurrent = collapsed && m_currentNode != nullptr && m_currentNode != node &&
                              IsInside(m_currentNode, node);
    const QString path = GetNodePath(node);
    // Every expansion and every collapse reads the folder afresh.
    if (m_frame.MayUseDevice()) {
        // When the recorder may not be asked, the old children are dropped rather than left
        // standing, so the tree does not show contents that were not read on this expansion.
        ReadChildren(node);
    } else if (node->childCount() > 0) {
        RemoveChildren(node);
    }
    if (hidesCurrent) {
        if (QTreeWidgetItem* again = FindNodeByPath(path)) {
            SelectNode(again);
        }
    }
}

void CDeviceTreeCtrl::ReadChildren(QTreeWidgetItem* node) {
    RemoveChildren(node);
    // ListTreeChildren takes no arguments: path and node are handed over through these fields of
    // the frame, so both must be set before the call.
    m_frame.m_strTreeExpansionPath = GetNodePath(node);
    m_frame.m_pTreeExpansionNode = node;
    m_frame.ListTreeChildren();
}

void CDeviceTreeCtrl::BeginLabelEdit(QTreeWidgetItem* node) {
    if (node == nullptr || node->parent() == nullptr) {
        return;  // the two storage nodes keep their labels
    }
    if (state() == QAbstractItemView::EditingState) {
        // Asked while the last edit is being committed (a refused name): the view closes that
        // editor when the commit returns, so the new edit opens once it has.
        const QPersistentModelIndex index(indexFromItem(node));
        QTimer::singleShot(0, this, [this, index] {
            if (QTreeWidgetItem* again = itemFromIndex(index)) {
                BeginLabelEdit(again);
            }
        });
        return;
    }
    // Node and old label must be in place before editItem: the itemChanged handler knows the edit
    // by the node, and OnEditFinished restores and compares the label.
    m_editingNode = node;
    m_labelBeforeEdit = node->text(0);
    scrollToItem(node);
    setFocus();
    editItem(node, 0);
}

void CDeviceTreeCtrl::OnEditFinished(QTreeWidgetItem* node, const QString& text) {
    // Cleared first, so that no later change to the item is taken for another end of this edit.
    m_editingNode = nullptr;
    const QString oldName = m_labelBeforeEdit;
    // The label changes only once the device has renamed the folder.
    const bool blocked = blockSignals(true);
    node->setText(0, oldName);
    blockSignals(blocked);
    if (text == oldName) {
        return;
    }
    const QString path = GetNodePath(node);
    if (text.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("KEMO"), Text("ETC", "IDS_PLEASE_NAME_A_FILE"),
                       BoxIcon::Stop);
        // The message box runs an event loop in which the tree may be rebuilt, so the node is
        // looked up again by its path. BeginLabelEdit accepts the null that a vanished node gives.
        BeginLabelEdit(FindNodeByPath(path));
        return;
    }
    if (NameRefusedByRecorder(text)) {
        ShowMessageBox(this, QStringLiteral("KEMO"),
                       Text("LOADSTRING", "IDS_MSG_NAME_NOT_STORABLE"), BoxIcon::Stop);
        BeginLabelEdit(FindNodeByPath(path));
        return;
    }
    if (!m_frame.MayUseDevice()) {
        return;
    }
    const QString parent = path.left(path.size() - oldName.size());
    m_frame.StartRenameCheck(text, path, parent);
}

void CDeviceTreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* node = itemAt(event->pos());
    if (node == nullptr || node->text(0).isEmpty()) {
        return;
    }
    OpenContextMenu(node, event->globalPos());
}

void CDeviceTreeCtrl::OpenContextMenu(QTreeWidgetItem* node, const QPoint& position) {
    // The commands chosen below work on this node through ActedOnNode and ContextNode, without the
    // selection moving to it.
    m_contextNode = node;
    QMenu menu(this);
    QAction* newFolder = menu.addAction(Text("TREE DOWN CONTEXT", "ID_FOLDER_NEW"));
    menu.addSeparator();
    QAction* rename = menu.addAction(Text("TREE DOWN CONTEXT", "ID_FILE_RENAME"));
    QAction* remove = menu.addAction(Text("TREE DOWN CONTEXT", "ID_FILE_DELETE"));
    if (node->parent() == nullptr) {
        rename->setEnabled(false);
        remove->setEnabled(false);
    }
    if (!m_frame.MayUseDevice()) {
        // Nothing here may reach the recorder now, not even the SD card check.
        for (QAction* a : {newFolder, rename, remove}) {
            a->setEnabled(false);
        }
    } else if (GetNodePath(node).startsWith(QLatin1Char('D')) &&
               !m_frame.Document().CheckSdCard()) {
        newFolder->setEnabled(false);
    }
    AssignMnemonics(menu);
    // exec returns null when the menu is dismissed, which matches none of the three actions. A
    // choice runs through the view's OnCommand and so passes the same checks as the command from
    // elsewhere.
    QAction* chosen = menu.exec(position);
    CTSQView* view = m_frame.DeviceTreeView();
    if (chosen == newFolder) {
        view->OnCommand(cmd::kFolderNew);
    } else if (chosen == rename) {
        view->OnCommand(cmd::kFileRename);
    } else if (chosen == remove) {
        view->OnCommand(cmd::kFileDelete);
    }
}

// ---- the view
// -------------------------------------------------------------------------------------

CTSQView::CTSQView(CMainFrame& frame, CZLDDoc& document, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_doc(document), m_tree(new CDeviceTreeCtrl(frame, this)) {
    setMinimumSize(120, 120);
    m_header = HeaderFor(false);
}

void CTSQView::resizeEvent(QResizeEvent*) {
    m_tree->setGeometry(BelowCaptionStrip(*this));
}

void CTSQView::SetCaptionIcon(bool active) {
    m_captionActive = active;
    update(QRect(0, 0, width(), kCaptionHeight));
}

QString CTSQView::HeaderFor(bool connected) {
    // Whether another program holds the recorder is asked only when it does not answer here. If it
    // is held and has a mount point, the caption names that place; if it is held without one, the
    // caption says it is in use.
    const bool held = !connected && RecorderHeldElsewhere();
    if (const QString point = held ? RecorderMountPoint() : QString(); !point.isEmpty()) {
        return Text("KEMO ROOT", "IDS_KEMO_DEVICE") +
               Text("KEMO ROOT", "IDS_MOUNTED_AT").arg(point);
    }
    const char* state = connected ? "IDS_CONNECTED"
                        : held    ? "IDS_IN_USE_ELSEWHERE"
                                  : "IDS_NOT_CONNECTED";
    return Text("KEMO ROOT", "IDS_KEMO_DEVICE") + Text("KEMO ROOT", state);
}

void CTSQView::DrawHeader(bool connected) {
    m_header = HeaderFor(connected);
    update(QRect(0, 0, width(), kCaptionHeight));
}

void CTSQView::ClearHeader() {
    m_header.clear();
    update(QRect(28, 3, 182, 17));
}

void CTSQView::paintEvent(QPaintEvent*) {
    // A handshake per repaint tells the truth; while an operation runs the channel belongs to
    // it, so the caption shows the last answer instead.
    const bool busy = !m_frame.MayUseDevice();
    const bool connected = busy ? m_frame.m_bConnected == 1 : m_doc.CheckConnection();
    // The text is set directly rather than through DrawHeader, whose update call would ask for
    // another paint from inside this one and so repeat without end.
    m_header = HeaderFor(connected);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("multimedia-player"),
                                        style()->standardIcon(QStyle::SP_DriveCDIcon));
    PaintCaptionStrip(*this, icon, m_captionActive ? QIcon::Normal : QIcon::Disabled, m_header);
}

void CTSQView::ReadDeviceIdentity() {
    DeviceInfo info;
    m_frame.Door().ReadDeviceInfo(info);
    m_identityRead = true;
}

void CTSQView::RunFirstUpdate() {
    if (!m_doc.CheckConnection()) {
        DrawHeader(false);
        return;
    }
    // The identity is read before AddStorageRoots, which looks at IdentityRead to decide whether
    // D: is queued for probing.
    ReadDeviceIdentity();
    m_doc.ReadDeviceState();
    m_tree->AddStorageRoots();
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0)) {
        // Selecting the first storage fills the file list with its folder; expanding it then reads
        // its children into the tree. These are two separate requests to the frame.
        m_tree->SelectNode(first);
        first->setExpanded(true);
    }
    m_frame.DeviceListView()->ResortByCurrentKey();
    m_tree->ShowStorageInfo(QStringLiteral("C"));
    DrawHeader(true);
}

// False means the command is not one of the tree's and may be offered elsewhere. True means it was
// dealt with here, even when it was refused because of a running operation, a missing connection
// or a full folder.
bool CTSQView::OnCommand(int id) {
    switch (id) {
        case cmd::kFolderNew:
        case cmd::kFileRename:
        case cmd::kFileDelete:
        case cmd::kFolderUp:
        case cmd::kRefresh:
            break;
        default:
            return false;
    }
    // Every command of the tree reaches the recorder: none runs beside an operation.
    if (!m_frame.MayUseDevice()) {
        return true;
    }
    if (id == cmd::kRefresh) {
        m_frame.RefreshAllPanes();
        return true;
    }
    // Without an answer the check has emptied the tree: nodes are read only after it.
    if (!m_doc.CheckBeforeDeviceCommand(this)) {
        return true;
    }
    switch (id) {
        case cmd::kFolderNew: {
            const auto tooMany = [this] {
                // The limit is tested before the folder is made: with 255 entries one more is
                // allowed, with 256 it is refused. The count belongs to the folder the list shows
                // at that moment.
                if (m_frame.DeviceListView()->FolderEntryCount() >= 256) {
                    ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"),
                                   Text("LOADSTRING", "IDS_MSG_FILECOUNT_ERROR"), BoxIcon::Stop);
                    return true;
                }
                return false;
            };
            if (tooMany()) {
                return true;
            }
            // The target folder's own count decides: list it, then return to where we were.
            // Selecting lists, and a listing may find the recorder gone and empty the tree, so
            // the node we came from is found again by its path.
            QTreeWidgetItem* target = m_tree->ContextNode();
            if (target != nullptr && target != m_tree->CurrentNode()) {
                const QString before = m_tree->GetNodePath(m_tree->CurrentNode());
                m_tree->SelectNode(target);
                // The answer is kept before the selection goes back, because going back lists the
                // earlier folder and the count would then be that folder's.
                const bool refused = tooMany();
                if (QTreeWidgetItem* back =
                        before.isEmpty() ? nullptr : m_tree->FindNodeByPath(before)) {
                    m_tree->SelectNode(back);
                }
                if (refused) {
                    return true;
                }
            }
            // The context node is cleared only after this call, so it is still set while the frame
            // starts the new folder.
            m_frame.StartNewFolderInTree();
            m_tree->ClearContextNode();
            return true;
        }
        case cmd::kFileRename: {
            QTreeWidgetItem* acted = m_tree->ActedOnNode();
            m_tree->ClearContextNode();
            m_tree->BeginLabelEdit(acted);
            return true;
        }
        case cmd::kFileDelete: {
            QTreeWidgetItem* acted = m_tree->ActedOnNode();
            if (acted == nullptr) {
                return true;
            }
            // Path and label are copied out before the question is shown, so no node pointer is
            // needed once the box has closed.
            const QString path = m_tree->GetNodePath(acted);
            const QString text = QStringLiteral("'") + acted->text(0) + QStringLiteral("' ") +
                                 Text("ETC", "IDS_DELETE_THE_ITEM");
            if (ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"), text,
                               BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes) {
                return true;
            }
            m_tree->ClearContextNode();
            m_frame.QueueDelete(path, true);
            m_frame.StartDelete(origin::kTree);
            return true;
        }
        case cmd::kFolderUp: {
            QTreeWidgetItem* current = m_tree->CurrentNode();
            // A storage node has no parent, so going up from it does nothing.
            if (current != nullptr && current->parent() != nullptr) {
                m_tree->SelectNode(current->parent());
            }
            return true;
        }
        default:
            return true;
    }
}

// The states come from the last known connection and from the nodes, without a handshake, since a
// user interface may ask for them often. Rename and delete need a node with a parent, which rules
// out the storage nodes.
bool CTSQView::OnUpdateCommand(int id, CommandState& state) {
    QTreeWidgetItem* acted = m_tree->ActedOnNode();
    switch (id) {
        case cmd::kFolderNew:
            state.enabled = m_frame.m_bConnected == 1 && m_frame.MayUseDevice();
            return true;
        case cmd::kFileRename:
        case cmd::kFileDelete:
            state.enabled =
                acted != nullptr && acted->parent() != nullptr && m_frame.MayUseDevice();
            return true;
        case cmd::kFolderUp:
            state.enabled = m_tree->CurrentNode() != nullptr &&
                            m_tree->CurrentNode()->parent() != nullptr && m_frame.MayUseDevice();
            return true;
        case cmd::kRefresh:
            state.enabled = m_frame.MayUseDevice();
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
