// SPDX-License-Identifier: MIT
#include "PcTreeView.h"

#include <QDir>
#include <QFileIconProvider>
#include <QPainter>
#include <QStorageInfo>
#include <QStyle>

#include "PcListView.h"
#include "app/CommandIds.h"
#include "app/LoadingWnd.h"
#include "app/MainFrame.h"
#include "app/Texts.h"
#include "app/ZLDDoc.h"

namespace kemo::app {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kCaptionHeight = 20;
const QString kPlaceholder = QStringLiteral("\x01");

bool HasSubfolders(const QString& path) {
    QDir dir(path);
    return !dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

}  // namespace

CZLDView::CZLDView(CMainFrame& frame, CZLDDoc& document, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_doc(document), m_tree(new QTreeWidget(this)) {
    setMinimumSize(120, 120);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CZLDView::FillChildren);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
}

void CZLDView::resizeEvent(QResizeEvent*) {
    m_tree->setGeometry(4, kCaptionHeight, std::max(10, width() - 6),
                        std::max(10, height() - kCaptionHeight - 4));
}

void CZLDView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const QIcon icon = QIcon::fromTheme(QStringLiteral("computer"),
                                        style()->standardIcon(QStyle::SP_ComputerIcon));
    painter.drawPixmap(5, 2, icon.pixmap(16, 16));
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(28, 2, width() - 30, kCaptionHeight - 2),
                     Qt::AlignLeft | Qt::AlignVCenter, Text("PC ROOT", "IDS_MY_COMPUTER"));
}

void CZLDView::AddDrives() {
    static const QFileIconProvider provider;
    struct Drive {
        QString label;
        QString path;
        QIcon icon;
    };
    std::vector<Drive> drives;
    drives.push_back(
        {QDir::home().dirName() + QStringLiteral(" (") + Text("FILE_ETC", "IDS_LOCAL_DISK") +
             QStringLiteral(")"),
         QDir::homePath(),
         QIcon::fromTheme(QStringLiteral("user-home"), provider.icon(QFileIconProvider::Folder))});
    drives.push_back(
        {QStringLiteral("/"), QStringLiteral("/"), provider.icon(QFileIconProvider::Drive)});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !volume.isReady() || root == QStringLiteral("/")) {
            continue;
        }
        // Removable disks and discs are mounted where the desktop mounts them.
        if (root.startsWith(QStringLiteral("/media/")) ||
            root.startsWith(QStringLiteral("/run/media/")) ||
            root.startsWith(QStringLiteral("/mnt/"))) {
            const QString name = volume.displayName().isEmpty() ? root : volume.displayName();
            drives.push_back({name + QStringLiteral(" (") +
                                  Text("FILE_ETC", "IDS_PORTABLE_DISK_DRIVE") + QStringLiteral(")"),
                              root,
                              QIcon::fromTheme(QStringLiteral("drive-removable-media"),
                                               provider.icon(QFileIconProvider::Drive))});
        }
    }
    for (const Drive& drive : drives) {
        auto* node = new QTreeWidgetItem(m_tree, QStringList{drive.label});  // owned by the tree
        node->setIcon(0, drive.icon);
        node->setData(0, kPathRole, drive.path);
        if (HasSubfolders(drive.path)) {
            new QTreeWidgetItem(node, QStringList{kPlaceholder});  // owned by its parent
        }
    }
}

void CZLDView::FillChildren(QTreeWidgetItem* node) {
    static const QFileIconProvider provider;
    qDeleteAll(node->takeChildren());
    const QString path = node->data(0, kPathRole).toString();
    const QFileInfoList folders =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : folders) {
        auto* child = new QTreeWidgetItem(node, QStringList{folder.fileName()});  // owned by node
        child->setIcon(0, provider.icon(QFileIconProvider::Folder));
        child->setData(0, kPathRole, folder.filePath());
        if (HasSubfolders(folder.filePath())) {
            new QTreeWidgetItem(child, QStringList{kPlaceholder});
        }
    }
}

void CZLDView::RunFirstUpdate() {
    m_tree->clear();
    AddDrives();
    if (QTreeWidgetItem* home = m_tree->topLevelItem(0)) {
        m_tree->setCurrentItem(home);
        home->setExpanded(true);
    }
}

void CZLDView::RefreshTree() {
    const QString selected = SelectedFolder();
    const bool blocked = m_tree->blockSignals(true);
    m_tree->clear();
    AddDrives();
    m_tree->blockSignals(blocked);
    RevealFolder(selected.isEmpty() ? QDir::homePath() : selected);
}

void CZLDView::RevealFolder(const QString& folder) {
    const QString wanted = QDir::cleanPath(folder);
    // The deepest drive that holds the folder, then down through its subfolders.
    QTreeWidgetItem* best = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* drive = m_tree->topLevelItem(i);
        const QString root = QDir::cleanPath(drive->data(0, kPathRole).toString());
        const bool holds =
            wanted == root ||
            wanted.startsWith(root == QStringLiteral("/") ? root : root + QLatin1Char('/'));
        if (holds && (best == nullptr ||
                      root.size() > QDir::cleanPath(best->data(0, kPathRole).toString()).size())) {
            best = drive;
        }
    }
    QTreeWidgetItem* node = best;
    while (node != nullptr && QDir::cleanPath(node->data(0, kPathRole).toString()) != wanted) {
        node->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount(); ++i) {
            const QString path = QDir::cleanPath(node->child(i)->data(0, kPathRole).toString());
            if (wanted == path || wanted.startsWith(path + QLatin1Char('/'))) {
                next = node->child(i);
                break;
            }
        }
        node = next;
    }
    if (node != nullptr) {
        m_tree->setCurrentItem(node);
        m_tree->scrollToItem(node);
    }
}

QString CZLDView::SelectedFolder() const {
    QTreeWidgetItem* node = m_tree->currentItem();
    return node != nullptr ? node->data(0, kPathRole).toString() : QString();
}

void CZLDView::OnSelectionChanged(QTreeWidgetItem* current) {
    if (current == nullptr) {
        return;
    }
    m_doc.ReadPcFolder(current->data(0, kPathRole).toString());
    m_frame.PcListView()->ResortByCurrentKey();
    m_frame.PcListView()->UpdateStatusStrip();
    if (!m_firstListed) {
        m_firstListed = true;
        // The loading window goes at its next tick once the first folder is listed.
        CLoadingWnd::SetTickCounter(58);
    }
}

bool CZLDView::OnCommand(int id) {
    switch (id) {
        case cmd::kFolderUp:
            if (QTreeWidgetItem* node = m_tree->currentItem();
                node != nullptr && node->parent() != nullptr) {
                m_tree->setCurrentItem(node->parent());
            }
            return true;
        case cmd::kRefresh:
            m_frame.RefreshAllPanes();
            return true;
        default:
            return false;
    }
}

bool CZLDView::OnUpdateCommand(int id, CommandState& state) {
    switch (id) {
        case cmd::kFolderUp:
            state.enabled =
                m_tree->currentItem() != nullptr && m_tree->currentItem()->parent() != nullptr;
            return true;
        case cmd::kRefresh:
            state.enabled = true;
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
