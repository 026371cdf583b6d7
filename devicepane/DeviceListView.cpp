// SPDX-License-Identifier: MIT
#include "DeviceListView.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <map>

#include "DeviceTreeView.h"
#include "app/batch/ReplaceQuestion.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/lists/DragAndDrop.h"
#include "app/lists/ItemLists.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/DeviceNameText.h"
#include "app/texts/TextCatalog.h"
#include "app/texts/Texts.h"
#include "app/windows/CaptionStrip.h"
#include "app/windows/MessageBox.h"
#include "app/windows/Mnemonics.h"
#include "app/windows/SizeFormat.h"

namespace kemo::app {

namespace {

// Height in pixels of the status strip at the bottom. resizeEvent keeps the list clear of it,
// paintEvent writes in it and UpdateStatusStrip repaints that area alone, so all three must use
// this value.
constexpr int kStripHeight = 23;
// The entry's own name on its row's first item; the label may show it otherwise.
constexpr int kEntryNameRole = Qt::UserRole + 1;
// The raw size and type also sit on the row's first item. CellOf reads them back from there, so
// the other two columns need no items of their own.
constexpr int kEntrySizeRole = Qt::UserRole + 2;
constexpr int kEntryTypeRole = Qt::UserRole + 3;

// The list's own command numbers (its context menus).
constexpr int kListRefresh = 32943;

// Folders get the provider's folder icon. Other entries get a themed icon by MIME type, remembered
// per name ending in a static table that lives as long as the program.
QIcon IconFor(const DeviceEntry& entry) {
    static const QFileIconProvider provider;
    static const QMimeDatabase mimes;
    if (entry.isFolder) {
        return provider.icon(QFileIconProvider::Folder);
    }
    // The icon goes by the name's ending: one type lookup serves a folder full of recordings.
    static QHash<QString, QIcon> byEnding;
    // The ending starts at the first dot, so "a.b.wav" is remembered under ".b.wav". A name
    // without a dot is its own key, which cannot clash with an ending because those begin with a
    // dot.
    const qsizetype dot = entry.name.indexOf(QLatin1Char('.'));
    const QString ending = dot < 0 ? entry.name : entry.name.mid(dot);
    const auto known = byEnding.constFind(ending);
    if (known != byEnding.constEnd()) {
        return *known;
    }
    // MatchExtension decides by the name alone. The entry lies on the device, so there is no local
    // file whose content could be examined.
    const QMimeType type = mimes.mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension);
    // The icon falls back in steps: the exact type's theme icon, then the generic one for its
    // family, then the provider's plain file icon.
    const QIcon icon = QIcon::fromTheme(
        type.iconName(),
        QIcon::fromTheme(type.genericIconName(), provider.icon(QFileIconProvider::File)));
    byEnding.insert(ending, icon);
    return icon;
}

}  // namespace

// Looks up the folder type's text again at every call, so a caller comparing many entries does
// better to fetch it once and use the overload below.
int CompareDeviceEntries(const DeviceEntry& a, const DeviceEntry& b, int sortKey) {
    return CompareDeviceEntries(a, b, sortKey, Text("FILE_ETC", "IDS_FILE_FOLDER").toUpper());
}

// Puts folders before files whatever the key, then compares by name (0), size (1), type (2) or
// date (3). folderType must already be upper-cased, because it is compared with upper-cased types.
int CompareDeviceEntries(const DeviceEntry& a, const DeviceEntry& b, int sortKey,
                         const QString& folderType) {
    // A folder is recognised here by its type text, not by isFolder. SortByKey makes the same
    // test, and the two must stay alike to give the same order.
    const bool aFolder = a.type.toUpper() == folderType;
    const bool bFolder = b.type.toUpper() == folderType;
    if (aFolder && !bFolder) {
        return -1;
    }
    if (!aFolder && bFolder) {
        return 1;
    }
    // QByteArray::compare promises no more than the sign of its result; this brings it to -1, 0 or
    // 1.
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    switch (sortKey) {
        case 0:
            // The order is that of the UTF-8 bytes of the upper-cased names, not of a language or
            // of numbers: "a10" comes before "A2", since the byte for 1 is lower than the one for
            // 2.
            return sign(a.name.toUpper().toUtf8().compare(b.name.toUpper().toUtf8()));
        case 1:
            return sign(static_cast<std::int32_t>(a.size - b.size));
        case 2:
            return sign(a.type.toUpper().toUtf8().compare(b.type.toUpper().toUtf8()));
        case 3:
            return a.date > b.date ? 1 : 0;
        default:
            return -1;
    }
}

CTmListView::CTmListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent)
    : CFileListBase(parent,
                    {Text("KEMO DEVICE HEADER", "IDS_NAME"), Text("KEMO DEVICE HEADER", "IDS_SIZE"),
                     Text("KEMO DEVICE HEADER", "IDS_TYPE")},
                    document.m_nDeviceViewMode),
      m_frame(frame),
      m_doc(document) {
    m_details->header()->setSortIndicatorShown(false);
    m_details->setColumnWidth(0, 215);
    m_details->setColumnWidth(1, 145);
    m_details->setColumnWidth(2, 145);
    // A name typed into a row arrives as itemChanged, and so does a text set by the program.
    // m_filling is what lets OnItemChanged tell the two apart.
    connect(m_model, &QStandardItemModel::itemChanged, this, &CTmListView::OnItemChanged);
    // The lambda holds this, so the model must not ask for cells once the view is gone.
    m_model->SetCellSource(
        [this](int row, int column, int role) { return CellOf(row, column, role); });
    SetViewMode(m_doc.m_nDeviceViewMode);
    UpdateStatusStrip();
}

CTmListView::~CTmListView() = default;

// The list takes the room between the caption and the status strip. The lower bound of 10 keeps
// its size positive while the window is very small or not yet laid out.
void CTmListView::resizeEvent(QResizeEvent*) {
    m_stack->setGeometry(0, kCaptionHeight, std::max(10, width() - 4),
                         std::max(10, height() - kCaptionHeight - kStripHeight - 1));
}

// Draws the strip's three texts side by side from the right edge. At a width of 500 the name runs
// from 30 to 290, the count from 300 to 420 and the size from 420 to 498. The texts are those
// UpdateStatusStrip made last.
void CTmListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    const int y = height() - kStripHeight;
    painter.drawText(QRect(30, y, std::max(0, width() - 240), kStripHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, m_stripName);
    painter.drawText(QRect(width() - 200, y, 120, kStripHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_stripCount);
    painter.drawText(QRect(width() - 80, y, 78, kStripHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_stripBytes);
}

// Supplies the size and type cells from the data Refill put on the row's name item. An invalid
// QVariant means there is nothing to show for that role, column or row.
QVariant CTmListView::CellOf(int row, int column, int role) const {
    const QStandardItem* name = m_model->item(row, 0);
    if (name == nullptr) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return column == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
        case 1: {
            const auto size = name->data(kEntrySizeRole).toUInt();
            // A size of zero gives an empty cell instead of a formatted zero.
            return size > 0 ? FormatSize(size) : QString();
        }
        case 2:
            return name->data(kEntryTypeRole);
        default:
            return {};
    }
}

// Rebuilds the model from m_rows, after which model row i stands for m_rows[i]. The rest of the
// class relies on that match, so a change to m_rows has to be followed by a call to this.
void CTmListView::Refill() {
    // The same folder shown again (a refresh, the end of a batch, a sort) keeps the entries
    // selected by their names, not the rows: other rows may have come or gone above them.
    const QString folder = m_rows.empty() ? QString() : m_doc.GetDevicePath();
    // An empty list leaves the shown folder's name empty, so the next fill counts as a new folder.
    // After DeleteAllItems nothing is therefore selected again, even if the same folder returns.
    const bool sameFolder =
        !folder.isEmpty() && folder.compare(m_shownFolder, Qt::CaseInsensitive) == 0;
    QStringList keep;
    QString current;
    if (sameFolder) {
        for (int row : SelectedRows()) {
            // The old names come from the model's items. m_rows already holds the new listing or
            // order here, so its rows no longer match the selected ones.
            keep << m_model->item(row, 0)->data(kEntryNameRole).toString();
        }
        const QModelIndex at = m_selection->currentIndex();
        if (at.isValid()) {
            current = m_model->item(at.row(), 0)->data(kEntryNameRole).toString();
        }
    }
    // While this is set, OnItemChanged ignores changes, so filling the rows cannot be taken for a
    // rename typed by the user.
    m_filling = true;
    // Removing the rows, unlike clear(), leaves the column headings in place.
    m_model->removeRows(0, m_model->rowCount());
    // Remembered so that SortByKey can see that a sort changed nothing and skip the rebuild.
    m_shownRows = m_rows;
    m_shownFolder = folder;
    for (const DeviceEntry* entry : m_rows) {
        auto* name = new QStandardItem(IconFor(*entry), entry->shownName);  // owned by the model
        name->setData(entry->name, kEntryNameRole);
        name->setEditable(true);
        name->setToolTip(entry->nameBytes);
        // The size and type columns are drawn from the name's item when shown (CellOf).
        name->setData(entry->size, kEntrySizeRole);
        name->setData(entry->type, kEntryTypeRole);
        m_model->appendRow(name);
    }
    // The recorder's file system ignores letter case: no two entries differ only in it.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString name = m_model->item(row, 0)->data(kEntryNameRole).toString();
        const QModelIndex index = m_model->index(row, 0);
        if (keep.contains(name, Qt::CaseInsensitive)) {
            // Select adds the row to those already selected, so several kept entries can come back
            // one after another.
            m_selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        if (!current.isEmpty() && name.compare(current, Qt::CaseInsensitive) == 0) {
            // NoUpdate moves the current row without touching the selection just restored; the
            // current entry need not be a selected one.
            m_selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
    m_filling = false;
    UpdateStatusStrip();
}

// m_rows points into the document's own list and owns nothing. Once the document's entries are
// replaced this must run again before the rows are used. Without a list the view becomes empty.
void CTmListView::ShowDeviceEntries() {
    m_rows.clear();
    if (const DeviceEntryList* entries = m_doc.GetDeviceEntries()) {
        for (const DeviceEntry& entry : *entries) {
            m_rows.push_back(&entry);
        }
    }
    // Until a sort by key follows, the control keeps its own label order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const DeviceEntry* a, const DeviceEntry* b) {
        return QString::compare(a->name, b->name, Qt::CaseInsensitive) < 0;
    });
    Refill();
}

// Reorders m_rows and rebuilds the model if the order changed. It doesn't store the key;
// SetSortKey does that.
void CTmListView::SortByKey(int key) {
    // The keys CompareDeviceEntries compares, made once per entry instead of at every
    // comparison: the folder test and the upper-cased name or type.
    const QString folderType = Text("FILE_ETC", "IDS_FILE_FOLDER").toUpper();
    // The sort key of one entry. The text is the upper-cased name for key 0, the upper-cased type
    // for key 2 and empty for the others, which do not read it.
    struct Keyed {
        const DeviceEntry* entry;
        bool folder;
        QByteArray text;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_rows.size());
    for (const DeviceEntry* entry : m_rows) {
        const QString upperType = entry->type.toUpper();
        keyed.push_back({entry, upperType == folderType,
                         key == 0   ? entry->name.toUpper().toUtf8()
                         : key == 2 ? upperType.toUtf8()
                                    : QByteArray()});
    }
    // Being stable, the sort keeps the previous order among equals: a sort by type after one by
    // name leaves the names in order within a type.
    std::stable_sort(keyed.begin(), keyed.end(), [key](const Keyed& a, const Keyed& b) {
        if (a.folder != b.folder) {
            // Folders come first under any key, so a key other than 0, 1 or 2 does nothing but
            // bring the folders to the front.
            return a.folder;
        }
        switch (key) {
            case 0:
            case 2:
                return a.text.compare(b.text) < 0;
            case 1:
                return static_cast<std::int32_t>(a.entry->size - b.entry->size) < 0;
            default:
                return false;  // the date key compares no earlier than: the order stays
        }
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        m_rows[i] = keyed[i].entry;
    }
    // A sort that keeps the order shown (the date key does) leaves the items as they are.
    if (m_rows == m_shownRows && m_model->rowCount() == static_cast<int>(m_rows.size())) {
        // Leaving the items alone also keeps the selection, the scroll position and the status
        // strip as they are.
        return;
    }
    Refill();
}

// Sorts again by the key the document remembers, for a listing that has just been filled. A stored
// key outside 0 to 2, such as -1, is treated as 3, which groups folders first; the stored value
// stays unchanged.
void CTmListView::ResortByCurrentKey() {
    const int key = m_doc.m_nDeviceSortKey;
    SortByKey(key >= 0 && key <= 2 ? key : 3);
}

// The key is kept in the document, where ResortByCurrentKey and the background menu read it.
void CTmListView::SetSortKey(int key) {
    m_doc.m_nDeviceSortKey = key;
    SortByKey(key);
}

// The pointers lead into the document's listing and hold no longer than it does; do not keep them
// across a new listing.
std::vector<const DeviceEntry*> CTmListView::SelectedEntries() const {
    std::vector<const DeviceEntry*> entries;
    for (int row : SelectedRows()) {
        // A selected row beyond m_rows has no entry and is left out, so the result can be shorter
        // than the selection.
        if (row >= 0 && row < static_cast<int>(m_rows.size())) {
            entries.push_back(m_rows[static_cast<std::size_t>(row)]);
        }
    }
    return entries;
}

std::vector<QString> CTmListView::SelectedPaths() const {
    std::vector<QString> paths;
    for (int row : SelectedRows()) {
        paths.push_back(GetItemPath(row));
    }
    return paths;
}

// The recorder may announce more entries than the list shows, and the larger number counts. With
// 200 rows and 260 announced this gives 260, so StartNewFolder refuses although the list looks
// short enough.
std::size_t CTmListView::FolderEntryCount() const {
    const auto rows = static_cast<std::size_t>(m_model->rowCount());
    if (m_rows.empty()) {
        return rows;  // no folder's listing is shown
    }
    return std::max<std::size_t>(rows, m_frame.m_nFolderEntriesAnnounced);
}

// Returns the full device path of a row, or an empty string for a row that does not exist. With no
// device folder open, the bare name is returned.
QString CTmListView::GetItemPath(int row) const {
    if (row < 0 || row >= m_model->rowCount()) {
        return QString();
    }
    // The entry's own name: the label may show replacement characters or be mid-edit.
    const QString label = row < static_cast<int>(m_rows.size())
                              ? m_rows[static_cast<std::size_t>(row)]->name
                              : m_model->item(row, 0)->text();
    const int colon = label.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        // A name with a colon stands for a drive, and its path is the letter before the colon with
        // the colon: "SYSTEM (C:)" has it at index 9 and gives "C:".
        return label.mid(colon - 1, 2);
    }
    const QString folder = m_doc.GetDevicePath();
    return folder.isEmpty() ? label : EnsureTrailingBackslash(folder) + label;
}

// Goes through Refill so that the model, the remembered rows and folder, and the strip are emptied
// together. The document's own listing is not touched.
void CTmListView::DeleteAllItems() {
    m_rows.clear();
    Refill();
}

void CTmListView::SelectAll() {
    CurrentView()->setFocus();
    CurrentView()->selectAll();
    UpdateStatusStrip();
}

// Selects the entry with this full device path in place of the current selection and scrolls to
// it. If no entry has the path, the selection stays as it was.
void CTmListView::SelectEntry(const QString& path) {
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        // The recorder's file system ignores letter case: no two entries differ only in it.
        if (m_rows[row]->path.compare(path, Qt::CaseInsensitive) == 0) {
            const QModelIndex index = m_model->index(static_cast<int>(row), 0);
            m_selection->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            CurrentView()->scrollTo(index);
            break;
        }
    }
    UpdateStatusStrip();
}

// Builds the strip's texts: name and size for one selected entry, count and total for several, and
// the whole folder's count and total for none. It must run after a change of rows or selection, as
// paintEvent computes nothing itself.
void CTmListView::UpdateStatusStrip() {
    const std::vector<const DeviceEntry*> selected = SelectedEntries();
    // Summed in 64 bits, because the sizes of many recordings together can exceed 32 bits.
    std::uint64_t bytes = 0;
    m_stripName.clear();
    if (selected.size() == 1) {
        m_stripName = selected[0]->shownName;
        m_stripCount.clear();
        bytes = selected[0]->size;
    } else if (selected.empty()) {
        m_stripCount =
            QStringLiteral("%1 %2").arg(m_rows.size()).arg(Text("STATE WINDOW", "IDS_ITEM"));
        // With nothing selected the name's place is free, and it tells the user that the folder
        // holds more than is listed. With 300 announced and 256 listed, the note ends in 300.
        if (!m_rows.empty() && m_frame.m_nFolderEntriesAnnounced > m_rows.size()) {
            m_stripName = Text("STATE WINDOW", "IDS_NOT_ALL_LISTED") + QLatin1Char(' ') +
                          QString::number(m_frame.m_nFolderEntriesAnnounced);
        }
        for (const DeviceEntry* entry : m_rows) {
            bytes += entry->size;
        }
    } else {
        m_stripCount =
            QStringLiteral("%1 %2").arg(selected.size()).arg(Text("ETC", "IDS_SELECTED"));
        for (const DeviceEntry* entry : selected) {
            bytes += entry->size;
        }
    }
    m_stripBytes = FormatSize(bytes);
    update(QRect(0, height() - kStripHeight, width(), kStripHeight));
}

// Joins the strip's texts in one line and skips the empty ones, so a single selected entry gives
// its name and size with no gap for the missing count.
QString CTmListView::StatusText() const {
    QStringList parts;
    for (const QString& part : {m_stripName, m_stripCount, m_stripBytes}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral("  "));
}

// ---- new folder ---------------------------------------------------------------------------------

QString CTmListView::MakeNewFolderName() const {
    const QString base = Text("FILE_ETC", "IDS_NEW_FOLDER");
    const QByteArray baseBytes = base.toUtf8();
    const std::vector<QString> names = ShownNames();
    int k = 0;
    for (const QString& name : names) {
        if (name.toUtf8().left(6) == baseBytes) {
            ++k;
        }
    }
    if (k == 0) {
        return base;
    }
    // Numbering goes on from the count: two counted names make the first candidate end in (3), and
    // meeting that very name moves it on to (4).
    int n = k + 1;
    QString candidate = base + QStringLiteral("(%1)").arg(n);
    for (const QString& name : names) {
        if (name == candidate) {
            ++n;
            candidate = base + QStringLiteral("(%1)").arg(n);
        }
    }
    return candidate;
}

// Queues the folder under a made-up name and starts the operation. The user's own name comes
// later, when BeginNameNewFolder opens the editor on the new row.
void CTmListView::StartNewFolder() {
    if (!m_frame.MayUseDevice()) {
        return;
    }
    // The count includes announced but unlisted entries. With 255 one more folder may still be
    // made; from 256 on it is refused before anything is queued.
    if (FolderEntryCount() >= 256) {
        ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"),
                       Text("LOADSTRING", "IDS_MSG_FILECOUNT_ERROR"), BoxIcon::Stop);
        return;
    }
    if (!m_doc.CheckConnection()) {
        m_doc.ResetDevicePanes();
        return;
    }
    m_frame.QueueFolder(m_doc.GetDevicePath() + QLatin1Char('\\') + MakeNewFolderName());
    m_frame.StartOperation(0, pending::kFolders, followup::kListNewFolder);
}

// The argument is not used: BeginNameNewFolder works the folder's name out again from the rows.
void CTmListView::NewFolderStep(const QString&) {
    BeginNameNewFolder();
}

void CTmListView::BeginNameNewFolder() {
    // This must come before the folder is listed again. While the rows are still those
    // StartNewFolder saw, the same name results; with the new folder among them, the next number
    // would.
    const QString name = MakeNewFolderName();
    const QString folder = m_doc.GetDevicePath();
    const QString path = EnsureTrailingBackslash(folder) + name;
    // Brings the new folder into the list, so that there is a row to edit.
    m_frame.ListDeviceFolder(folder);
    CDeviceTreeCtrl* tree = m_frame.DeviceTreeView()->Tree();
    if (tree->FindNodeByPath(path) == nullptr) {
        if (QTreeWidgetItem* node = tree->AddFolderNode(path)) {
            tree->scrollToItem(node);
        }
    }
    // The new node can have the list sorted again: the row is looked for only now, or the
    // name typed next would rename whatever took the folder's old place.
    const std::vector<QString> names = ShownNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
        // The position in the shown names serves as the row number. If the folder did not turn up
        // in the list, no editor opens.
        BeginRename(static_cast<int>(found - names.begin()));
    }
}

// ---- rename -------------------------------------------------------------------------------------

void CTmListView::BeginRename(int row) {
    // The row may be stale, since OnItemChanged calls this from a timer and the list can have
    // changed by then. A row out of range is ignored.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    auto* view = CurrentView();
    view->setFocus();
    const QModelIndex index = m_model->index(row, 0);
    view->scrollTo(index);
    // This merely opens the editor on the name. The text typed comes back through OnItemChanged,
    // which checks it and starts the rename.
    view->edit(index);
}

// Treats an edited label as a request: it puts the old label back, checks the typed name and
// passes it to the frame. A refused name brings a message and opens the editor again.
void CTmListView::OnItemChanged(QStandardItem* item) {
    if (m_filling || item->column() != 0) {
        return;
    }
    const int row = item->row();
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return;
    }
    const QString typed = item->text();
    const QString oldName = m_rows[static_cast<std::size_t>(row)]->shownName;
    // The label changes only once the device has renamed the entry and it is listed again.
    m_filling = true;
    // Setting the text raises itemChanged once more. Without m_filling around it, this method
    // would be entered again for its own change.
    item->setText(oldName);
    m_filling = false;
    // Closing the editor without a change must not send a command to the device.
    if (typed == oldName) {
        return;
    }
    // Reopening waits for the event loop, because the editor that delivered this text is still
    // being closed. With this as context, the timer's call is dropped if the view is destroyed
    // first.
    const auto editAgain = [this, row] {
        QTimer::singleShot(0, this, [this, row] { BeginRename(row); });
    };
    if (typed.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("KEMO"), Text("ETC", "IDS_PLEASE_NAME_A_FILE"),
                       BoxIcon::Stop);
        editAgain();
        return;
    }
    if (NameRefusedByRecorder(typed)) {
        ShowMessageBox(this, QStringLiteral("KEMO"),
                       Text("LOADSTRING", "IDS_MSG_NAME_NOT_STORABLE"), BoxIcon::Stop);
        editAgain();
        return;
    }
    // A label with a colon stands for a drive, so its new name is not compared with the names in
    // the list.
    if (!oldName.contains(QLatin1Char(':'))) {
        // The device keeps the name cut to its length: that is the name that must be free.
        const QString sent = NameAsSent(typed);
        for (const DeviceEntry* entry : m_rows) {
            // An empty sent name matches nothing. The entry being renamed is in the loop as well,
            // so a longer name that is cut back to its present one is refused too.
            if (!sent.isEmpty() && entry->name == sent) {
                ShowMessageBox(this, QStringLiteral("KEMO"),
                               entry->shownName + Text("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"),
                               BoxIcon::Stop);
                editAgain();
                return;
            }
        }
    }
    if (!m_doc.CheckBeforeDeviceCommand(this)) {
        return;
    }
    // The path is built from the entry's own name, not from the label. The new name is passed as
    // typed, not in the cut form used for the comparison.
    m_frame.StartRename(GetItemPath(row), typed, origin::kFileList);
}

// ---- delete, upload, open
// -------------------------------------------------------------------------

void CTmListView::StartDelete() {
    if (!m_doc.CheckBeforeDeviceCommand(this)) {
        return;
    }
    // The selection is read after the device check, so the rows belong to the list as it stands
    // now.
    const std::vector<int> rows = SelectedRows();
    const int n = static_cast<int>(rows.size());
    if (n == 0) {
        return;
    }
    const QString text = DeleteQuestion(n, m_model->item(rows[0], 0)->text());
    if (ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_FILE_DELEDTED"), text, BoxIcon::Question,
                       BoxButtons::YesNo) != BoxAnswer::Yes) {
        return;
    }
    const QString folder = m_doc.GetDevicePath();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const DeviceEntry* entry = m_rows[static_cast<std::size_t>(*it)];
        // The path takes the entry's own name; the label can contain replacement characters that
        // match nothing on the device.
        m_frame.QueueDelete(folder + QLatin1Char('\\') + entry->name, entry->isFolder);
    }
    m_frame.StartDelete(origin::kFileList);
}

void CTmListView::StartUpload() {
    UploadInto(m_doc.GetPcPath(), SelectedEntries());
}

// Copies entries from the recorder into a PC folder. True means that a transfer was started; a
// failed check, a declined replacement or an empty queue gives false.
bool CTmListView::UploadInto(const QString& folder,
                             const std::vector<const DeviceEntry*>& entries) {
    if (!m_doc.CheckBeforeDeviceCommand(this) || folder.isEmpty()) {
        return false;
    }
    // Cleaned of trailing and doubled separators, so that the comparison of folders below does not
    // fail over mere spelling.
    const QString base = QDir::cleanPath(folder);
    for (const DeviceEntry* entry : entries) {
        // Bytes the code page cannot decode arrive as replacement characters in the PC name.
        const QString pc = EnsureTrailingBackslash(folder) + entry->shownName;
        // A name from the recorder never leads out of the folder it is copied into.
        if (QFileInfo(pc).absolutePath() != QFileInfo(base).absoluteFilePath()) {
            // An entry named "sub/x.wav" would have the subfolder as its parent instead of the
            // chosen folder. It is left out and the remaining entries are still queued.
            continue;
        }
        m_frame.QueueTransfer(pc, entry->path, entry->size);
    }
    if (!ConfirmReplacements(m_frame, false)) {
        return false;
    }
    // Nothing is left to copy, for instance because each entry was skipped above. The batch note
    // is shown in place of a transfer.
    if (m_frame.TransferCount() == 0) {
        m_frame.ShowBatchNote(m_frame.m_strBatchNote);
        m_frame.ClearTransferQueue();
        return false;
    }
    m_frame.StartUpload();
    return true;
}

// Opens a folder by selecting its node in the device tree, adding the node if need be. Activating
// a file does nothing beyond the checks.
void CTmListView::ActivateRow(int row) {
    if (!m_frame.MayUseDevice() || row < 0 || row >= static_cast<int>(m_rows.size())) {
        return;
    }
    // The row is tested a second time because the list may have become shorter during the check,
    // and the access below would then read past its end.
    if (!m_doc.CheckBeforeDeviceCommand(this) || row >= static_cast<int>(m_rows.size())) {
        return;
    }
    const DeviceEntry* entry = m_rows[static_cast<std::size_t>(row)];
    // The path is a copy taken now. Selecting tree nodes further down can replace the listing that
    // entry points into, so entry must not be used after that.
    const QString path = m_doc.GetDevicePath() + QLatin1Char('\\') + entry->name;
    if (!entry->isFolder) {
        return;
    }
    CDeviceTreeCtrl* tree = m_frame.DeviceTreeView()->Tree();
    if (path.startsWith(QLatin1Char('D'))) {
        if (!tree->ShowStorageInfo(QStringLiteral("D"))) {
            // Selecting C: lists it and may find the recorder gone, which empties the tree:
            // the SD card node is looked up only afterwards, and when it is gone so is the
            // recorder, which the user has been told.
            if (QTreeWidgetItem* system = tree->FindNodeByPath(QStringLiteral("C:\\"))) {
                tree->SelectNode(system);
            }
            if (QTreeWidgetItem* sdCard = tree->FindNodeByPath(QStringLiteral("D:\\"))) {
                tree->RemoveChildren(sdCard);
                ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_SD_MEMORY_CARD_INSERT"),
                               Text("LOADSTRING", "IDS_MSG_SD_NOT_INSERTED"), BoxIcon::Stop);
            }
            return;
        }
    }
    // Open the parent first: its expansion re-reads its children, the opened folder among them.
    if (QTreeWidgetItem* parent =
            tree->FindNodeByPath(EnsureTrailingBackslash(ParentFolder(path)))) {
        if (!parent->isExpanded()) {
            parent->setExpanded(true);
        }
    }
    QTreeWidgetItem* node = tree->FindNodeByPath(EnsureTrailingBackslash(path));
    if (node == nullptr) {
        node = tree->AddFolderNode(path);
    }
    if (node != nullptr) {
        tree->scrollToItem(node);
        // Selecting the node is what brings up the folder's listing, which keeps the tree and the
        // list on the same folder.
        tree->SelectNode(node);
    }
}

void CTmListView::UpOneLevel() {
    // Taken before the tree selection moves, since the document's path changes with it and the
    // folder left could no longer be selected at the end.
    const QString left = m_doc.GetDevicePath();
    const QString parent = ParentFolder(left);
    if (!m_doc.CheckBeforeDeviceCommand(this)) {
        return;
    }
    if (parent.isEmpty()) {
        return;
    }
    CDeviceTreeCtrl* tree = m_frame.DeviceTreeView()->Tree();
    QTreeWidgetItem* node = tree->FindNodeByPath(parent);
    if (node == nullptr) {
        // If the parent has no node, the drive is tried: for "C:\A\B" the first two characters
        // give "C:".
        node = tree->FindNodeByPath(parent.left(2));
    }
    if (node != nullptr) {
        tree->SelectNode(node);
    }
    // As in a file manager, the folder just left is the one selected in its parent.
    SelectEntry(left);
}

// ---- context menus and commands ---------------------------------------------------------------

void CTmListView::OpenItemMenu(const QPoint& global) {
    RunItemMenu(global, "LIST DOWN FILE CONTEXT",
                {{cmd::kFolderNew, "ID_FOLDER_NEW"},
                 {0, nullptr},
                 {cmd::kFileRename, "ID_FILE_RENAME"},
                 {cmd::kFileDelete, "ID_FILE_DELETE"},
                 {0, nullptr},
                 {cmd::kFileUpload, "ID_FILE_UPLOAD"}});
}

// Decides which entries of the item menu can be chosen. Rename needs exactly one entry and upload
// takes no folders; the others depend on the device being free.
bool CTmListView::ItemEntryEnabled(int id) {
    if (!m_frame.MayUseDevice()) {
        return false;
    }
    const auto selected = SelectedEntries();
    switch (id) {
        case cmd::kFileRename:
            return selected.size() == 1;
        case cmd::kFileUpload:
            // This is true for an empty selection too, whereas OnUpdateCommand also asks for at
            // least one entry.
            return std::none_of(selected.begin(), selected.end(),
                                [](const DeviceEntry* e) { return e->isFolder; });
        default:
            return true;
    }
}

// Shows the menu for the empty part of the list and runs the choice. The map ties each command's
// action to its number, so an action added here needs an entry in it.
void CTmListView::OpenBackgroundMenu(const QPoint& global) {
    QMenu menu(this);
    const char* section = "LIST DOWN BACK CONTEXT";
    QAction* newFolder = menu.addAction(Text(section, "ID_FOLDER_NEW"));
    newFolder->setEnabled(m_frame.MayUseDevice());
    menu.addSeparator();
    std::map<QAction*, int> commands;
    AddViewAndSortEntries(menu, section, {"ID_SORT_NAME", "ID_SORT_SIZE", "ID_SORT_KIND"},
                          m_doc.m_nDeviceSortKey, commands);
    QAction* refresh = menu.addAction(Text(section, "ID_REFRESH_JOQ_LIST"));
    refresh->setEnabled(m_frame.MayUseDevice());  // rebuilds the tree from the recorder
    commands[refresh] = kListRefresh;
    commands[newFolder] = cmd::kFolderNew;
    // Runs once the last entry is in the menu, so that the access keys are chosen with all of them
    // known.
    AssignMnemonics(menu);
    QAction* chosen = menu.exec(global);
    if (chosen == nullptr) {
        return;
    }
    const int id = commands[chosen];
    if (id == cmd::kFolderNew) {
        // Passed through OnCommand, which asks again whether the device is free; that may have
        // changed while the menu was open.
        OnCommand(cmd::kFolderNew);
    } else if (RunViewOrSortCommand(id)) {
        return;
    } else if (id == kListRefresh && m_frame.m_bConnected == 1 && m_frame.MayUseDevice()) {
        // The connection and the device's state are tested at this point as well, because events
        // go on being handled while the menu is open.
        m_frame.DeviceTreeView()->Tree()->RefreshTree();
    }
}

// True means that the command belongs to this list, even if it was refused or had nothing to work
// on. False leaves it to others.
bool CTmListView::OnCommand(int id) {
    switch (id) {
        case cmd::kFolderNew:
        case cmd::kFileRename:
        case cmd::kFileDelete:
        case cmd::kFileUpload:
        case cmd::kFolderUp:
        case cmd::kRefresh:
            break;
        default:
            return false;
    }
    // Every command of the list reaches the recorder: none runs beside an operation.
    if (!m_frame.MayUseDevice()) {
        // Reported as handled although nothing ran, so that the command is not offered elsewhere
        // while the device is busy.
        return true;
    }
    switch (id) {
        case cmd::kFolderNew:
            StartNewFolder();
            return true;
        case cmd::kFileRename: {
            const auto rows = SelectedRows();
            if (!rows.empty()) {
                // Checked before the editor opens, so that the user does not type a name for a
                // device that cannot take it.
                if (!m_doc.CheckBeforeDeviceCommand(this)) {
                    return true;
                }
                // With several entries selected, the first row reported is the one renamed.
                BeginRename(rows.front());
            }
            return true;
        }
        case cmd::kFileDelete:
            StartDelete();
            return true;
        case cmd::kFileUpload:
            StartUpload();
            return true;
        case cmd::kFolderUp:
            UpOneLevel();
            return true;
        case cmd::kRefresh:
            m_frame.RefreshAllPanes();
            return true;
        default:
            return false;
    }
}

// Sets whether a command can be used now and runs nothing. The result says whether the command is
// one of the list's; for others the state is left untouched.
bool CTmListView::OnUpdateCommand(int id, CommandState& state) {
    const bool idle = m_frame.MayUseDevice();
    const auto selected = SelectedEntries();
    switch (id) {
        case cmd::kFolderNew:
            // As in a file manager, a selection does not stand in the way: the folder is made
            // in the folder shown.
            state.enabled = m_frame.m_bConnected == 1 && idle;
            return true;
        case cmd::kFileRename:
            state.enabled = selected.size() == 1 && idle;
            return true;
        case cmd::kFileDelete:
            state.enabled = !selected.empty() && idle;
            return true;
        case cmd::kFileUpload:
            state.enabled = !selected.empty() && idle &&
                            std::none_of(selected.begin(), selected.end(),
                                         [](const DeviceEntry* e) { return e->isFolder; });
            return true;
        case cmd::kFolderUp: {
            QTreeWidgetItem* current = m_frame.DeviceTreeView()->Tree()->CurrentNode();
            // A node without a parent is at the top of the tree, so there is no level to go up to.
            state.enabled = current != nullptr && current->parent() != nullptr && idle;
            return true;
        }
        case cmd::kRefresh:
            state.enabled = idle;
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
