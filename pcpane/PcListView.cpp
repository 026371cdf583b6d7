// SPDX-License-Identifier: MIT
#include "PcListView.h"

#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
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

CPcListView::CPcListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_doc(document),
      m_stack(new QStackedWidget(this)),
      m_model(new QStandardItemModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)),
      m_details(new QTreeView(m_stack)),
      m_icons(new QListView(m_stack)),
      m_status(new QLabel(this)) {
    setMinimumSize(160, 120);
    auto* layout = new QVBoxLayout(this);  // owned by this widget
    layout->setContentsMargins(0, 20, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_status);
    m_status->setMinimumHeight(22);
    m_status->setContentsMargins(30, 0, 8, 0);
    m_model->setColumnCount(4);
    m_model->setHorizontalHeaderLabels(
        {Text("MY COMPUTER HEADER", "IDS_NAME"), Text("MY COMPUTER HEADER", "IDS_SIZE"),
         Text("MY COMPUTER HEADER", "IDS_TYPE"), Text("MY COMPUTER HEADER", "IDS_MODIFIED_DATE")});
    m_model->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        view->setModel(m_model);
        view->setSelectionModel(m_selection);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_details->setRootIsDecorated(false);
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_details->setColumnWidth(0, 200);
    m_details->setColumnWidth(1, 90);
    m_details->setColumnWidth(2, 110);
    m_stack->addWidget(m_icons);
    m_stack->addWidget(m_details);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            &CPcListView::UpdateStatusStrip);
    SetViewMode(m_doc.m_nPcViewMode);
}

void CPcListView::SetViewMode(int mode) {
    m_doc.m_nPcViewMode = mode;
    switch (mode) {
        case 0:
            m_icons->setViewMode(QListView::IconMode);
            m_icons->setIconSize(QSize(32, 32));
            m_icons->setGridSize(QSize(96, 72));
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setWrapping(true);
            m_icons->setWordWrap(true);
            m_stack->setCurrentWidget(m_icons);
            break;
        case 1:
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setIconSize(QSize(16, 16));
            m_icons->setGridSize(QSize(160, 22));
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setWrapping(true);
            m_stack->setCurrentWidget(m_icons);
            break;
        case 2:
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setIconSize(QSize(16, 16));
            m_icons->setGridSize(QSize());
            m_icons->setFlow(QListView::TopToBottom);
            m_icons->setWrapping(true);
            m_stack->setCurrentWidget(m_icons);
            break;
        default:
            m_stack->setCurrentWidget(m_details);
            break;
    }
    m_icons->setResizeMode(QListView::Adjust);
}

int CPcListView::ViewMode() const {
    return m_doc.m_nPcViewMode;
}

void CPcListView::Refill() {
    static const QFileIconProvider provider;
    m_model->removeRows(0, m_model->rowCount());
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries != nullptr) {
        for (std::size_t index : m_order) {
            const PcEntry& entry = (*entries)[index];
            auto* name = new QStandardItem(provider.icon(QFileInfo(entry.path)), entry.name);
            auto* size = new QStandardItem(entry.isFolder ? QString() : FormatSize(entry.size));
            size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto* type = new QStandardItem(entry.type);
            auto* date = new QStandardItem(entry.modified != 0
                                               ? QDateTime::fromSecsSinceEpoch(entry.modified)
                                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                               : QString());
            m_model->appendRow({name, size, type, date});  // the model owns the items
        }
    }
    UpdateStatusStrip();
}

void CPcListView::ShowPcEntries() {
    m_order.clear();
    if (const PcEntryList* entries = m_doc.GetPcEntries()) {
        for (std::size_t i = 0; i < entries->size(); ++i) {
            m_order.push_back(i);
        }
    }
    ResortByCurrentKey();
}

void CPcListView::ResortByCurrentKey() {
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr) {
        m_order.clear();
        Refill();
        return;
    }
    const int key = m_doc.m_nPcSortKey;
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
        const PcEntry& x = (*entries)[a];
        const PcEntry& y = (*entries)[b];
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
    Refill();
}

std::vector<int> CPcListView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : m_selection->selectedRows(0)) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CPcListView::UpdateStatusStrip() {
    const PcEntryList* entries = m_doc.GetPcEntries();
    const std::vector<int> selected = SelectedRows();
    std::uint64_t bytes = 0;
    QString text;
    if (entries != nullptr) {
        const auto entryAt = [this, entries](int row) -> const PcEntry& {
            return (*entries)[m_order[static_cast<std::size_t>(row)]];
        };
        if (selected.size() == 1) {
            text = entryAt(selected[0]).name;
            bytes = entryAt(selected[0]).size;
        } else if (selected.empty()) {
            text =
                QStringLiteral("%1 %2").arg(m_order.size()).arg(Text("STATE WINDOW", "IDS_ITEM"));
            for (std::size_t index : m_order) {
                bytes += (*entries)[index].size;
            }
        } else {
            text = QStringLiteral("%1 %2").arg(selected.size()).arg(Text("ETC", "IDS_SELECTED"));
            for (int row : selected) {
                bytes += entryAt(row).size;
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
    return static_cast<int>(SelectedRows().size());
}

std::vector<QString> CPcListView::SelectedPaths() const {
    std::vector<QString> paths;
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr) {
        return paths;
    }
    for (int row : SelectedRows()) {
        paths.push_back((*entries)[m_order[static_cast<std::size_t>(row)]].path);
    }
    return paths;
}

std::vector<QString> CPcListView::ShownNames() const {
    std::vector<QString> names;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        names.push_back(m_model->item(row, 0)->text());
    }
    return names;
}

void CPcListView::SelectByName(const QString& name) {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row, 0)->text() == name) {
            m_selection->select(m_model->index(row, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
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
