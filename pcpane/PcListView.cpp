// SPDX-License-Identifier: MIT
#include "PcListView.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>

#include "PcFileOps.h"
#include "PcProperties.h"
#include "PcTreeView.h"
#include "app/batch/DownloadBatch.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/RecorderWatcher.h"
#include "app/frame/ZLDDoc.h"
#include "app/lists/DragAndDrop.h"
#include "app/lists/ItemLists.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"
#include "app/windows/Mnemonics.h"
#include "app/windows/SizeFormat.h"

namespace kemo::app {

namespace {

// The list's own command numbers (its context menus).
constexpr int kListRefresh = 32942;

}  // namespace

// Shows the entries of the document's PC folder and runs the rename, delete, new folder, download
// and menu commands on them. m_order holds one index into the entries per row, so each row is
// turned into its entry through it. ShowPcEntries rebuilds m_order, ResortByCurrentKey sorts it
// and Refill makes the name items, while CellOf answers for the other columns on demand. Rename,
// delete and new folder change the disk first and then read the folder again through
// RelistKeeping. While m_filling is set, OnItemChanged ignores changes, so it acts on typed names
// alone.
CPcListView::CPcListView(CMainFrame& frame, CZLDDoc& document, QWidget* parent)
    : CFileListBase(
          parent,
          {Text("MY COMPUTER HEADER", "IDS_NAME"), Text("MY COMPUTER HEADER", "IDS_SIZE"),
           Text("MY COMPUTER HEADER", "IDS_TYPE"), Text("MY COMPUTER HEADER", "IDS_MODIFIED_DATE")},
          document.m_nPcViewMode),
      m_frame(frame),
      m_doc(document),
      m_status(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);  // owned by this widget
    layout->setContentsMargins(0, 20, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_status);
    m_status->setMinimumHeight(22);
    m_status->setContentsMargins(30, 0, 8, 0);
    m_details->setColumnWidth(0, 200);
    m_details->setColumnWidth(1, 90);
    m_details->setColumnWidth(2, 110);
    m_details->header()->setSortIndicatorShown(true);
    connect(m_model, &QStandardItemModel::itemChanged, this, &CPcListView::OnItemChanged);
    // The lambda looks through m_order at each call, so sizes, types and dates follow a new order
    // without being stored in the model.
    m_model->SetCellSource(
        [this](int row, int column, int role) { return CellOf(row, column, role); });
    SetViewMode(m_doc.m_nPcViewMode);
}

void CPcListView::ChooseSortKey(int key) {
    // The keys are the columns from left to right: 0 name, 1 size, 2 type, 3 date. A number
    // outside is pulled to the nearest, so 7 sorts by date.
    m_doc.m_nPcSortKey = std::clamp(key, 0, 3);
    ResortByCurrentKey();
}

namespace {

// "yyyy-MM-dd  HH:mm:ss" in local time; one conversion of the C library, which reads the zone
// once, where a date-time object per entry would look it up for each.
QString LocalTimeText(std::time_t time) {
    std::tm local{};
    // A time of 0 stands for no known time and leaves the cell blank instead of showing a date in
    // 1970.
    if (time == 0 || ::localtime_r(&time, &local) == nullptr) {
        return QString();
    }
    char text[96];
    // tm counts years from 1900 and months from 0: tm_year 125 with tm_mon 0 prints as 2025-01.
    // The usual text takes 20 characters, and the buffer leaves room for a longer year.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d  %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text);
}

}  // namespace

// The icon of an entry: the provider's for its kind and ending, looked up once per ending.
QIcon CPcListView::IconFor(const PcEntry& entry) {
    static const QFileIconProvider provider;
    const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
    // A file without an ending is told by its contents; one lookup each.
    if (!entry.isFolder && dot < 0) {
        return provider.icon(QFileInfo(entry.path));
    }
    // Lower case lets a.TXT and b.txt share one icon under "txt", and only the last ending counts:
    // x.tar.gz is kept under "gz".
    const QString key = entry.isFolder ? QString() : entry.name.mid(dot + 1).toLower();
    // This is a reference into the cache, so the assignment below fills the slot for later
    // entries. The first file met with an ending decides the icon for the others with it.
    auto& icons = entry.isFolder ? m_folderIcon : m_fileIcons[key];
    if (icons.isNull()) {
        icons = provider.icon(QFileInfo(entry.path));
    }
    return icons;
}

// Answers the model for one cell from the document's entries. Column 0 gets no display text here,
// because its name and icon sit in the item that Refill made. Rows out of range get an empty
// answer, since a view may ask while m_order and the entries are being replaced.
QVariant CPcListView::CellOf(int row, int column, int role) const {
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr || row < 0 || static_cast<std::size_t>(row) >= m_order.size()) {
        return {};
    }
    const std::size_t index = m_order[static_cast<std::size_t>(row)];
    if (index >= entries->size()) {
        return {};  // a new folder's entries, not yet shown
    }
    const PcEntry& entry = (*entries)[index];
    if (role == Qt::TextAlignmentRole) {
        return column == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
        case 1:
            // A size of 0 is shown as a blank cell.
            return entry.size > 0 ? FormatSize(entry.size) : QString();
        case 2:
            return entry.type;
        case 3:
            return LocalTimeText(entry.modified);
        default:
            return {};
    }
}

void CPcListView::Refill() {
    // Raised while the rows are rebuilt, so that OnItemChanged does not take the code's own
    // changes for a typed name.
    m_filling = true;
    // Removing the rows also drops their selection, which is why ResortByCurrentKey saves it
    // before coming here and sets it again afterwards.
    m_model->removeRows(0, m_model->rowCount());
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries != nullptr) {
        // One item a row, the name; the other columns are read from the entry when shown.
        for (std::size_t index : m_order) {
            const PcEntry& entry = (*entries)[index];
            m_model->appendRow(new QStandardItem(IconFor(entry), entry.name));
        }
    }
    m_filling = false;
    UpdateStatusStrip();
}

void CPcListView::ShowPcEntries() {
    // The old indexes belong to the former entries, so the order starts again as 0, 1, 2 and so on
    // before it is sorted.
    m_order.clear();
    if (const PcEntryList* entries = m_doc.GetPcEntries()) {
        for (std::size_t i = 0; i < entries->size(); ++i) {
            m_order.push_back(i);
        }
    }
    FitTypeColumn();
    ResortByCurrentKey();
    // Sent last, when the rows are in place: the folder watcher answers it by choosing anew which
    // folders to watch.
    emit EntriesShown();
}

void CPcListView::FitTypeColumn() {
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr) {
        return;
    }
    // Few names, however many entries: each is measured once. The column grows to the longest,
    // so that no type reads cut off; it never shrinks below what the user made it.
    QSet<QString> types;
    for (const PcEntry& entry : *entries) {
        types.insert(entry.type);
    }
    const QFontMetrics metrics(m_details->font());
    int widest = 0;
    for (const QString& type : types) {
        widest = std::max(widest, metrics.horizontalAdvance(type));
    }
    // The room around the text: with a header margin of 4 and a focus margin of 2 it is 8 + 4 + 8
    // = 20. A type 100 pixels wide then asks for 120 and widens a column of 110.
    const int margin = 2 * m_details->style()->pixelMetric(QStyle::PM_HeaderMargin) +
                       2 * m_details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    if (widest + margin > m_details->columnWidth(2)) {
        m_details->setColumnWidth(2, widest + margin);
    }
}

// Sorts the indexes in m_order, never the entries themselves, then rebuilds the rows and puts the
// selection and the current row back.
void CPcListView::ResortByCurrentKey() {
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr) {
        m_order.clear();
        Refill();
        return;
    }
    // The same entries stay selected, wherever the new order puts them.
    std::vector<std::size_t> selected;
    for (int row : SelectedRows()) {
        // Entry indexes are kept rather than rows, because the sort moves the rows but leaves the
        // entries where they are.
        selected.push_back(m_order[static_cast<std::size_t>(row)]);
    }
    const QModelIndex current = m_selection->currentIndex();
    // The largest value of the type, which no entry index reaches, so it can stand for "no current
    // entry".
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t currentEntry =
        current.isValid() && current.row() < static_cast<int>(m_order.size())
            ? m_order[static_cast<std::size_t>(current.row())]
            : kNone;
    const int key = m_doc.m_nPcSortKey;
    // The sort is stable, so entries with equal keys keep their former order: sorted by name and
    // then by type, the files of one type remain in name order.
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
        const PcEntry& x = (*entries)[a];
        const PcEntry& y = (*entries)[b];
        // Folders come before files under every key; the key decides only between two of a kind.
        // Equal entries must compare as false in both directions, as the sort requires.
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
    m_details->header()->setSortIndicator(std::clamp(key, 0, 3), Qt::AscendingOrder);
    // With nothing selected and no current row before, there is nothing to put back.
    if (selected.empty() && currentEntry == kNone) {
        return;
    }
    QItemSelection rows;
    for (int row = 0; row < static_cast<int>(m_order.size()); ++row) {
        const std::size_t entry = m_order[static_cast<std::size_t>(row)];
        if (currentEntry == entry) {
            // NoUpdate moves the current row without selecting it; the selection is set separately
            // below and may not include this row.
            m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
        }
        if (std::find(selected.begin(), selected.end(), entry) != selected.end()) {
            rows.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
        }
    }
    // The rows are gathered first and selected in one call, so the views get one change of
    // selection instead of one for each row.
    m_selection->select(rows, QItemSelectionModel::ClearAndSelect);
}

// Writes one of three texts: the name and size of a single selected entry, the count and total
// size of several, or the count and total of the whole folder when nothing is selected. Without
// entries only the size 0 is written. It must run after changes to the rows, since it looks them
// up in m_order.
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
    m_status->setText(text + QStringLiteral("    ") + FormatSize(bytes));
}

QString CPcListView::StatusText() const {
    return m_status->text();
}

// The paths are returned as values of their own, so they stay usable after the folder has been
// read again and the entries replaced.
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

void CPcListView::StartDownload() {
    if (!DownloadDeviceReady(m_frame, this, true) || m_model->rowCount() == 0) {
        return;
    }
    StartFileDownload(m_frame, this, SelectedPaths());
}

void CPcListView::StartFolderDownload() {
    if (!DownloadDeviceReady(m_frame, this, false)) {
        return;
    }
    // The full name is needed: inside the class the plain name would find this member, which takes
    // no arguments, and not the free function.
    kemo::app::StartFolderDownload(m_frame, this, SelectedPaths(), m_doc.GetPcPath());
}

void CPcListView::ActivateRow(int row) {
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr || row < 0 || row >= static_cast<int>(m_order.size())) {
        return;
    }
    const PcEntry& entry = (*entries)[m_order[static_cast<std::size_t>(row)]];
    if (!entry.isFolder) {
        return;
    }
    // A copy, because the entry is a reference into the document's list, and showing another
    // folder may replace that list while the path is still in use.
    const QString path = entry.path;
    m_frame.PcTreeView()->ShowFolder(path);
}

QString CPcListView::ParentOfShown() const {
    return CZLDView::FolderAbove(m_doc.GetPcPath());
}

// ---- local file operations ---------------------------------------------------------------------

int CPcListView::RowOf(const QString& name) const {
    // The comparison is exact, capitals included, so "A.txt" and "a.txt" are two entries. A name
    // that is not listed gives -1, which callers test for or pass on to BeginRename.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row, 0)->text() == name) {
            return row;
        }
    }
    return -1;
}

void CPcListView::BeginRename(int row) {
    // RowOf's -1 ends here quietly, so its result can be passed in unchecked.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    QAbstractItemView* view = CurrentView();
    view->setFocus();
    const QModelIndex index = m_model->index(row, 0);
    // Scrolled into view first, so that the editor opens where the user can see it.
    view->scrollTo(index);
    view->edit(index);
}

bool CPcListView::Editing() const {
    // Both views are asked, whichever is showing. The folder watcher holds back while this is
    // true, since a new reading would remove the row under the open editor.
    return LabelEditorOpen(*m_details) || LabelEditorOpen(*m_icons);
}

// Reads the folder again after a change from outside while the user keeps the selection, the
// current row and the scroll position. Names are remembered because a new reading may change both
// rows and indexes.
void CPcListView::ReadShownFolderAgain() {
    QStringList selected;
    for (int row : SelectedRows()) {
        selected.append(m_model->item(row, 0)->text());
    }
    const QModelIndex current = m_selection->currentIndex();
    const QString currentName =
        current.isValid() ? m_model->item(current.row(), 0)->text() : QString();
    QAbstractItemView* view = CurrentView();
    const int top = view->verticalScrollBar()->value();
    const int left = view->horizontalScrollBar()->value();
    // The names and scroll values above must be taken before this call, because it replaces the
    // entries they are read from.
    m_doc.ReadPcFolder(m_doc.GetPcPath());
    m_selection->clearSelection();
    for (const QString& name : selected) {
        SelectByName(name);
    }
    // An entry that has gone is not found, and then the current row is not set.
    if (const int row = RowOf(currentName); row >= 0) {
        m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    }
    // Scrolled back last, since changing the current row can scroll the view by itself.
    view->verticalScrollBar()->setValue(top);
    view->horizontalScrollBar()->setValue(left);
    UpdateStatusStrip();
}

// For changes made by the user's own command: the named entry becomes the selected and current
// one, and an empty name leaves nothing selected. Unlike ReadShownFolderAgain, it does not restore
// the former selection or the scroll position.
void CPcListView::RelistKeeping(const QString& name) {
    m_doc.ReadPcFolder(m_doc.GetPcPath());
    m_selection->clearSelection();
    if (!name.isEmpty()) {
        SelectByName(name);
        if (const int row = RowOf(name); row >= 0) {
            m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
        }
    }
    UpdateStatusStrip();
}

// Catches the end of an edit in the name column. If a.txt is overtyped with b.txt, the label goes
// back to a.txt at once and RenameEntry is queued with both names.
void CPcListView::OnItemChanged(QStandardItem* item) {
    if (m_filling || item->column() != 0) {
        return;
    }
    const int row = item->row();
    const PcEntryList* entries = m_doc.GetPcEntries();
    if (entries == nullptr || row < 0 || row >= static_cast<int>(m_order.size())) {
        return;
    }
    const QString oldName = (*entries)[m_order[static_cast<std::size_t>(row)]].name;
    const QString typed = item->text();
    // The label shows the new name only once the entry has it on disk.
    m_filling = true;
    item->setText(oldName);
    m_filling = false;
    if (typed == oldName) {
        return;
    }
    // The editor is still closing: answer from the event queue.
    QTimer::singleShot(0, this, [this, oldName, typed] { RenameEntry(oldName, typed); });
}

void CPcListView::RenameEntry(const QString& oldName, const QString& typed) {
    // Looked up by name, since this runs from the event queue and the rows may have changed since
    // the edit. An entry no longer listed ends the rename.
    const int row = RowOf(oldName);
    if (row < 0) {
        return;
    }
    // Shows the reason and then opens the editor on the same row for another try. The row number
    // still fits after the box, because the folder watcher does not read while a modal box is
    // open.
    const auto refuse = [this, row](const char* captionKey, const QString& text) {
        ShowMessageBox(this, Text("MESSAGE_CAPTION", captionKey), text, BoxIcon::Stop);
        BeginRename(row);
    };
    // IsUsableName would refuse an empty name too; asking first gives it a message of its own.
    if (typed.isEmpty()) {
        refuse("IDS_RENAME", Text("ETC", "IDS_PLEASE_NAME_A_FILE"));
        return;
    }
    if (!IsUsableName(typed)) {
        refuse("IDS_RENAME", Text("ETC", "IDS_NAME_NOT_ALLOWED"));
        return;
    }
    const QDir folder(m_doc.GetPcPath());
    const QString oldPath = folder.filePath(oldName);
    const QString newPath = folder.filePath(typed);
    // Hidden entries are not listed, so the disk is asked as well as the list.
    if (RowOf(typed) >= 0 || PathIsTaken(newPath)) {
        refuse("IDS_RENAME", typed + Text("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"));
        return;
    }
    // Must be asked before the rename, because afterwards nothing is left at the old path to ask
    // about.
    const bool isFolder = QFileInfo(oldPath).isDir();
    if (!RenameWithoutReplacing(oldPath, newPath)) {
        // Nothing may be put between the failed rename and this line, since another system call
        // could overwrite errno.
        const RenameRefusal refusal = RenameRefusalFor(oldName, typed, errno);
        if (refusal.editAgain) {
            refuse("IDS_RENAME", refusal.text);
        } else {
            ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_ERROR_OCCURS_DURING_RENAMING"),
                           refusal.text, BoxIcon::Stop);
        }
        return;
    }
    if (isFolder) {
        // The tree shows folders as well, so its node gets the new path; a renamed file has no
        // node there.
        m_frame.PcTreeView()->RenameFolderNode(oldPath, newPath);
    }
    RelistKeeping(typed);
}

// Deletes the selected entries after one question for all of them. The checks and the question
// come before the first removal, so a refusal leaves the disk untouched.
void CPcListView::StartDelete(bool permanently) {
    const PcEntryList* entries = m_doc.GetPcEntries();
    const std::vector<int> rows = SelectedRows();
    if (entries == nullptr || rows.empty()) {
        return;
    }
    // Path and kind are copied out of the entries, so the loop below does not depend on the list
    // staying as it is.
    struct Target {
        QString path;
        bool isFolder;
    };
    std::vector<Target> targets;
    std::vector<QString> paths;
    for (int row : rows) {
        const PcEntry& entry = (*entries)[m_order[static_cast<std::size_t>(row)]];
        targets.push_back({entry.path, entry.isFolder});
        paths.push_back(entry.path);
    }
    // One folder that holds a mount stops the whole delete, including the entries that could have
    // gone.
    if (!NoMountInside(this, paths)) {
        return;
    }
    // The entries shown lie in one folder, so the first one speaks for the volume of them all. A
    // permanent delete does not look for a Trash.
    const bool toTrash = !permanently && VolumeHasTrash(targets.front().path);
    const QString label = m_model->item(rows.front(), 0)->text();
    if (ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_FILE_DELEDTED"),
                       DeleteQuestionFor(static_cast<int>(rows.size()), label, toTrash),
                       BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes) {
        return;
    }
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        bool gone = false;
        // The Trash takes files and folders alike; only the permanent way needs a separate call
        // for each. A failure is reported by the call itself, and the loop goes on with the next
        // entry.
        if (toTrash) {
            gone = TrashPcEntry(this, it->path);
        } else if (it->isFolder) {
            gone = DeletePcFolder(this, it->path);
        } else {
            gone = DeletePcEntryFile(this, it->path);
        }
        // The tree loses a node only when the folder has really gone from the disk.
        if (gone && it->isFolder) {
            m_frame.PcTreeView()->RemoveFolderNode(it->path);
        }
    }
    // The disk decides what is left: an item whose file stayed stays too.
    RelistKeeping(QString());
}

// Makes the folder on disk under a free name, adds it to the tree, lists it and opens its name for
// editing. If the user leaves the name as it is, the folder simply keeps it.
void CPcListView::StartNewFolder() {
    const QString folder = m_doc.GetPcPath();
    if (folder.isEmpty()) {
        return;
    }
    const QString name = NextNewFolderName(folder);
    const QString path = QDir(folder).filePath(name);
    if (!CreatePcFolder(this, path)) {
        return;
    }
    CZLDView* tree = m_frame.PcTreeView();
    if (QTreeWidgetItem* node = tree->AddFolderNode(path)) {
        tree->Tree()->scrollToItem(node);
    }
    // The new folder has a row only after this reading, so it must come before the rename that
    // looks the row up.
    RelistKeeping(name);
    BeginRename(RowOf(name));
}

// ---- context menus ------------------------------------------------------------------------------

void CPcListView::OpenContextMenu(const QPoint& global) {
    QAbstractItemView* view = CurrentView();
    // Remembers the row under the mouse for the properties command. indexAt works in the
    // viewport's coordinates, and a click on empty ground gives -1. The value holds only while the
    // base class handles the menu below.
    m_hitRow = view->indexAt(view->viewport()->mapFromGlobal(global)).row();
    CFileListBase::OpenContextMenu(global);
    m_hitRow = -1;  // the keys act on the selection again
}

void CPcListView::OpenItemMenu(const QPoint& global) {
    // The keys of this section are asked with one trailing blank.
    RunItemMenu(global, "LIST UP FILE CONTEXT",
                {{cmd::kFileRename, "ID_FILE_RENAME "},
                 {cmd::kFileDelete, "ID_FILE_DELETE "},
                 {0, nullptr},
                 {cmd::kFileDownload, "ID_FILE_DOWNLOAD "},
                 {cmd::kFolderDownload, "ID_FOLDER_DOWNLOAD "},
                 {0, nullptr},
                 {cmd::kProperties, "ID_INFORMATION "}});
}

bool CPcListView::ItemEntryEnabled(int id) {
    if (id == cmd::kProperties) {
        // Stricter than OnUpdateCommand, which also allows the command with nothing selected and
        // then means the folder shown; this menu is about an entry.
        return SelectedCount() == 1;
    }
    return CommandEnabledIn(*this, id);
}

void CPcListView::OpenBackgroundMenu(const QPoint& global) {
    QMenu menu(this);
    const char* section = "LIST UP BACK CONTEXT";
    // Ties each menu action to its command number, so that the action returned by exec can be
    // turned back into a command. AddViewAndSortEntries is given the map along with the menu.
    std::map<QAction*, int> commands;
    QAction* newFolder = menu.addAction(Text(section, "ID_FOLDER_NEW"));
    newFolder->setEnabled(CommandEnabledIn(*this, cmd::kFolderNew));
    commands[newFolder] = cmd::kFolderNew;
    menu.addSeparator();
    AddViewAndSortEntries(menu, section,
                          {"ID_SORT_NAME", "ID_SORT_SIZE", "ID_SORT_KIND", "ID_SORT_DATE"},
                          m_doc.m_nPcSortKey, commands);
    QAction* refresh = menu.addAction(Text(section, "ID_REFRESH_PC_LIST"));
    commands[refresh] = kListRefresh;
    // Comes after the last entry is added, so that the whole menu is there when the letters are
    // given out.
    AssignMnemonics(menu);
    QAction* chosen = menu.exec(global);
    // A menu closed without a choice returns null.
    if (chosen == nullptr) {
        return;
    }
    const int id = commands[chosen];
    if (id == cmd::kFolderNew) {
        OnCommand(cmd::kFolderNew);
    } else if (RunViewOrSortCommand(id)) {
        return;
    } else if (id == kListRefresh) {
        m_frame.PcTreeView()->RefreshTree();
        ShowPcEntries();
    }
}

bool CPcListView::OnCommand(int id) {
    // The context menus call here directly: the frame's gate is asked as the router asks it.
    const bool free = !m_frame.CommandBlocked(id);
    // A command of this list returns true even when the gate or the selection kept it from
    // running; false is left for numbers that are not handled here.
    switch (id) {
        case cmd::kFileRename:
            if (free && SelectedCount() == 1) {
                BeginRename(SelectedRows().front());
            }
            return true;
        case cmd::kFileDelete:
        case cmd::kFileDeletePermanently:
            if (free) {
                // Both delete commands share this path and differ only in whether the Trash is
                // passed over.
                StartDelete(id == cmd::kFileDeletePermanently);
            }
            return true;
        case cmd::kFolderNew:
            if (free) {
                StartNewFolder();
            }
            return true;
        case cmd::kFolderDownload:
            if (free) {
                StartFolderDownload();
            }
            return true;
        case cmd::kFileDownload:
            StartDownload();
            return true;
        case cmd::kRefresh:
            m_frame.RefreshAllPanes();
            return true;
        case cmd::kProperties: {
            // The item under the mouse at the right click.
            const PcEntryList* entries = m_doc.GetPcEntries();
            const bool hit =
                entries != nullptr && m_hitRow >= 0 && m_hitRow < static_cast<int>(m_order.size());
            // From the keys: the one selected entry, else the folder shown.
            const std::vector<QString> selected = SelectedPaths();
            // Three cases in order: the row under the mouse, even if other rows are selected; the
            // one selected entry; or, with none or several selected, the folder shown.
            ShowPcProperties(this,
                             hit ? (*entries)[m_order[static_cast<std::size_t>(m_hitRow)]].path
                             : selected.size() == 1 ? selected.front()
                                                    : m_doc.GetPcPath());
            return true;
        }
        case cmd::kFolderUp:
            // At the top there is no folder above, the path is empty and the command does nothing.
            if (const QString parent = ParentOfShown(); !parent.isEmpty()) {
                m_frame.PcTreeView()->ShowFolder(parent);
            }
            return true;
        default:
            return false;
    }
}

bool CPcListView::OnUpdateCommand(int id, CommandState& state) {
    // Shut by the frame's gate like every command it names, so the context menus, which read
    // these states, offer only what will run.
    const bool free = !m_frame.CommandBlocked(id);
    // The empty test is needed because all_of says yes to an empty range. With one file and one
    // folder selected both forms are false, so neither download is offered. The kind is read from
    // the disk at each call.
    const auto allAre = [this](bool folders) {
        const auto paths = SelectedPaths();
        return !paths.empty() &&
               std::all_of(paths.begin(), paths.end(), [folders](const QString& p) {
                   const QFileInfo info(p);
                   return folders ? info.isDir() : info.isFile();
               });
    };
    switch (id) {
        case cmd::kFileRename:
            // Renaming needs exactly one entry, while deleting below takes one or more. Neither is
            // offered in a folder on a CD-ROM.
            state.enabled = free && SelectedCount() == 1 && !CZLDView::IsOnCdRom(m_doc.GetPcPath());
            return true;
        case cmd::kFileDelete:
        case cmd::kFileDeletePermanently:
            state.enabled = free && SelectedCount() > 0 && !CZLDView::IsOnCdRom(m_doc.GetPcPath());
            return true;
        case cmd::kFolderNew:
            // Made in the folder shown, whatever is selected in it.
            state.enabled =
                free && !m_doc.GetPcPath().isEmpty() && !CZLDView::IsOnCdRom(m_doc.GetPcPath());
            return true;
        case cmd::kFileDownload:
            state.enabled = free && allAre(false);
            return true;
        case cmd::kFolderDownload:
            state.enabled = free && allAre(true);
            return true;
        case cmd::kRefresh:
            state.enabled = true;
            return true;
        case cmd::kFolderUp:
            // Off at the top of the tree, by the same test that OnCommand makes before it moves
            // up.
            state.enabled = !ParentOfShown().isEmpty();
            return true;
        case cmd::kProperties:
            // None selected is allowed as well, because OnCommand then shows the properties of the
            // folder itself.
            state.enabled = SelectedCount() <= 1;
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
