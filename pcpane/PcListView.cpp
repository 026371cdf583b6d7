// SPDX-License-Identifier: MIT
#include "PcListView.h"

#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MessageBox.h"
#include "app/PathHelpers.h"
#include "app/SizeFormat.h"
#include "app/Texts.h"
#include "app/ZLDDoc.h"
#include "devicepane/DeviceListView.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"

namespace kemo::app {

namespace {

constexpr int kIndexRole = Qt::UserRole + 1;

}  // namespace

CPcListView::CPcListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_doc(document),
      m_list(new QTreeWidget(this)),
      m_status(new QLabel(this)) {
    setMinimumSize(160, 120);
    auto* layout = new QVBoxLayout(this);  // owned by this widget
    layout->setContentsMargins(0, 20, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    m_status->setMinimumHeight(22);
    m_status->setContentsMargins(30, 0, 8, 0);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels(
        {Text("MY COMPUTER HEADER", "IDS_NAME"), Text("MY COMPUTER HEADER", "IDS_SIZE"),
         Text("MY COMPUTER HEADER", "IDS_TYPE"), Text("MY COMPUTER HEADER", "IDS_MODIFIED_DATE")});
    m_list->setColumnWidth(0, 200);
    m_list->setColumnWidth(1, 90);
    m_list->setColumnWidth(2, 110);
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CPcListView::UpdateStatusStrip);
}

void CPcListView::ShowPcEntries() {
    static const QFileIconProvider provider;
    m_list->clear();
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr) {
        UpdateStatusStrip();
        return;
    }
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const PcEntry& entry = (*entries)[i];
        auto* item = new QTreeWidgetItem(m_list);  // owned by the list
        item->setText(0, entry.name);
        item->setIcon(0, provider.icon(QFileInfo(entry.path)));
        item->setText(1, entry.isFolder ? QString() : FormatSize(entry.size));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, entry.type);
        item->setText(3, entry.modified != 0 ? QDateTime::fromSecsSinceEpoch(entry.modified)
                                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                             : QString());
        item->setData(0, kIndexRole, static_cast<int>(i));
    }
    ResortByCurrentKey();
    UpdateStatusStrip();
}

void CPcListView::ResortByCurrentKey() {
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr) {
        return;
    }
    QList<QTreeWidgetItem*> items;
    while (m_list->topLevelItemCount() > 0) {
        items.append(m_list->takeTopLevelItem(0));
    }
    const int key = m_doc.m_nPcSortKey;
    const auto entryOf = [entries](QTreeWidgetItem* item) -> const PcEntry& {
        return (*entries)[static_cast<std::size_t>(item->data(0, kIndexRole).toInt())];
    };
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const PcEntry& x = entryOf(a);
        const PcEntry& y = entryOf(b);
        if (x.isFolder != y.isFolder) {
            return x.isFolder;
        }
        switch (key) {
            case 1:
                return x.size < y.size;
            case 2:
                return QString::compare(x.type, y.type, Qt::CaseInsensitive) < 0;
            case 3:
                return x.modified < y.modified;
            default:
                return QString::compare(x.name, y.name, Qt::CaseInsensitive) < 0;
        }
    });
    m_list->addTopLevelItems(items);
}

void CPcListView::UpdateStatusStrip() {
    const PcEntryList* entries = m_doc.GetPcEntries();
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    std::uint64_t bytes = 0;
    QString text;
    if (entries != nullptr) {
        const auto sizeOf = [entries](QTreeWidgetItem* item) {
            return (*entries)[static_cast<std::size_t>(item->data(0, kIndexRole).toInt())].size;
        };
        if (selected.size() == 1) {
            text = selected[0]->text(0);
            bytes = sizeOf(selected[0]);
        } else if (selected.isEmpty()) {
            text = QStringLiteral("%1 %2")
                       .arg(m_list->topLevelItemCount())
                       .arg(Text("STATE WINDOW", "IDS_ITEM"));
            for (const PcEntry& entry : *entries) {
                bytes += entry.size;
            }
        } else {
            text = QStringLiteral("%1 %2").arg(selected.size()).arg(Text("ETC", "IDS_SELECTED"));
            for (QTreeWidgetItem* item : selected) {
                bytes += sizeOf(item);
            }
        }
    }
    m_status->setText(
        text + QStringLiteral("    ") +
        FormatSize(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu))));
}

QString CPcListView::StatusText() const {
    return m_status->text();
}

int CPcListView::SelectedCount() const {
    return static_cast<int>(m_list->selectedItems().size());
}

std::vector<QString> CPcListView::SelectedPaths() const {
    std::vector<QString> paths;
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr) {
        return paths;
    }
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->isSelected()) {
            paths.push_back(
                (*entries)[static_cast<std::size_t>(item->data(0, kIndexRole).toInt())].path);
        }
    }
    return paths;
}

std::vector<QString> CPcListView::ShownNames() const {
    std::vector<QString> names;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        names.push_back(m_list->topLevelItem(i)->text(0));
    }
    return names;
}

void CPcListView::SelectByName(const QString& name) {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->text(0) == name) {
            m_list->topLevelItem(i)->setSelected(true);
        }
    }
}

void CPcListView::StartDownload() {
    CZLDDoc& doc = m_doc;
    if (!doc.CheckConnection()) {
        doc.ResetDevicePanes();
        ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"),
                       Text("LOADSTRING", "IDS_MSG_NOTCONNETED"), BoxIcon::Stop);
        return;
    }
    const QString target = doc.GetDevicePath();
    if (target.isEmpty()) {
        return;
    }
    std::vector<QFileInfo> files;
    std::uint64_t totalKb = 0;
    for (const QString& path : SelectedPaths()) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            continue;
        }
        if (info.size() == 0) {
            ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_DATA_SIZE_ERRROR"),
                           QStringLiteral("'") + info.fileName() + QStringLiteral("' ") +
                               Text("LOADSTRING", "IDS_MSG_DOWNLOAD_0_SIZE"),
                           BoxIcon::Stop);
            return;
        }
        if (!ToDeviceText(info.fileName().toStdString())) {
            m_frame.ToWire(info.fileName());
            return;
        }
        files.push_back(info);
        totalKb += static_cast<std::uint64_t>(info.size()) / 1024;
    }
    if (files.empty()) {
        return;
    }
    if (m_frame.DeviceListView()->ShownNames().size() + files.size() > 256) {
        ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"),
                       Text("LOADSTRING", "IDS_MSG_FILECOUNT_ERROR"), BoxIcon::Stop);
        return;
    }
    DriveInfo drive;
    const DeviceArea area =
        target.startsWith(QLatin1Char('C')) ? DeviceArea::System : DeviceArea::SdCard;
    if (LinkReadDriveInfo(area, drive) != LinkStatus::Ok || totalKb > drive.FreeBytes() / 1024) {
        ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_DATA_SIZE_ERRROR"),
                       Text("LOADSTRING", "IDS_MSG_DOWNLOAD_SIZE"), BoxIcon::Stop);
        return;
    }
    // The folders of the target path first, then the files into it.
    m_frame.m_aFolderQueue.clear();
    m_frame.m_nFolderIndex = 0;
    m_frame.ClearTransferQueue();
    const QStringList parts = target.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString folder = parts.value(0);
    for (int i = 1; i < parts.size(); ++i) {
        folder += QLatin1Char('\\') + parts[i];
        m_frame.QueueFolder(folder);
    }
    for (const QFileInfo& file : files) {
        m_frame.QueueTransfer(file.filePath(), EnsureTrailingBackslash(target) + file.fileName(),
                              static_cast<std::uint64_t>(file.size()));
    }
    m_frame.StartOperation(1, 1, 2);
}

bool CPcListView::OnCommand(int id) {
    switch (id) {
        case cmd::kFileDownload:
            StartDownload();
            return true;
        case cmd::kRefresh:
            m_frame.RefreshAllPanes();
            return true;
        default:
            return false;
    }
}

bool CPcListView::OnUpdateCommand(int id, CommandState& state) {
    switch (id) {
        case cmd::kFileDownload: {
            const auto paths = SelectedPaths();
            state.enabled = m_frame.m_bIdle == 1 && m_frame.m_bConnected == 1 && !paths.empty() &&
                            std::all_of(paths.begin(), paths.end(),
                                        [](const QString& p) { return QFileInfo(p).isFile(); });
            return true;
        }
        case cmd::kRefresh:
            state.enabled = true;
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
