// SPDX-License-Identifier: MIT
#include "ItemLists.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdint>
#include <map>

#include "app/texts/TextCatalog.h"
#include "app/texts/Texts.h"

namespace kemo::app {

// Stateless helpers over the widgets, models and selections their callers pass in. One arranges
// the icon view and brings the matching page of the stack forward. Others turn a selection into
// row numbers, rows into labels, and a label back into selected rows, so selecting by label and
// reading the selection must agree on what a selected row is: one with its columns covered, not a
// single cell. The last two word the delete question and tell whether a label is being edited.
void ShowViewMode(QStackedWidget& stack, QListView& icons, QWidget& details, int mode) {
    switch (mode) {
        case 0:
            icons.setViewMode(QListView::IconMode);
            icons.setIconSize(QSize(32, 32));
            icons.setGridSize(QSize(96, 72));
            icons.setFlow(QListView::LeftToRight);
            icons.setWrapping(true);
            icons.setWordWrap(true);
            stack.setCurrentWidget(&icons);
            break;
        case 1:
            icons.setViewMode(QListView::ListMode);
            icons.setIconSize(QSize(16, 16));
            icons.setGridSize(QSize(160, 22));
            icons.setFlow(QListView::LeftToRight);
            icons.setWrapping(true);
            stack.setCurrentWidget(&icons);
            break;
        case 2:
            icons.setViewMode(QListView::ListMode);
            icons.setIconSize(QSize(16, 16));
            // An empty size turns the fixed grid off, so the grid of mode 0 or 1 does not linger
            // and items take their own size.
            icons.setGridSize(QSize());
            icons.setFlow(QListView::TopToBottom);
            icons.setWrapping(true);
            stack.setCurrentWidget(&icons);
            break;
        default:
            stack.setCurrentWidget(&details);
            break;
    }
    // Set for the details mode too; with Adjust the items are laid out again whenever the icon
    // view changes size.
    icons.setResizeMode(QListView::Adjust);
}

std::vector<int> SelectedRowsOf(const QItemSelectionModel& selection) {
    // Read from the selection's ranges once: asking row by row costs a pass over every range
    // for each row, and the commands' states ask for every command on every idle pass.
    std::vector<int> rows;
    const QAbstractItemModel* model = selection.model();
    if (model == nullptr) {
        return rows;
    }
    // One bit stands for one column, so a 64-bit mask covers at most the first 64; later columns
    // are not looked at.
    const int columns = std::min(model->columnCount(), 64);
    if (columns <= 0) {
        return rows;
    }
    // Shifting a 64-bit value by 64 is undefined, hence the separate case. With 4 columns the
    // result is (1 << 4) - 1 = 15.
    const std::uint64_t whole =
        columns == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << columns) - 1;
    // A row may be covered by several ranges, so their bits are joined: of 3 columns, column 0
    // gives 1 and columns 1 to 2 give 6, together 7, the whole row. The map's key order makes the
    // result ascending.
    std::map<int, std::uint64_t> columnsOfRow;
    for (const QItemSelectionRange& range : selection.selection()) {
        // Rows below a parent item are numbered within that parent and would be mistaken for
        // top-level rows.
        if (range.parent().isValid()) {
            continue;
        }
        std::uint64_t mask = 0;
        for (int column = std::max(range.left(), 0); column <= std::min(range.right(), columns - 1);
             ++column) {
            mask |= std::uint64_t{1} << column;
        }
        for (int row = range.top(); row <= range.bottom(); ++row) {
            columnsOfRow[row] |= mask;
        }
    }
    for (const auto& [row, mask] : columnsOfRow) {
        if (mask == whole) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<QString> LabelsOf(const QStandardItemModel& model) {
    std::vector<QString> labels;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Each row needs an item in column 0, as item() gives null for an empty cell.
        labels.push_back(model.item(row, 0)->text());
    }
    return labels;
}

void SelectRowsLabelled(const QStandardItemModel& model, QItemSelectionModel& selection,
                        const QString& name) {
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.item(row, 0)->text() == name) {
            // Rows widens the one index to the full row, which SelectedRowsOf needs to count it.
            // Select without Clear keeps what was selected before.
            selection.select(model.index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
}

QString DeleteQuestion(int count, const QString& label) {
    if (count == 1) {
        return QStringLiteral("'") + label + QStringLiteral("' ") +
               Text("ETC", "IDS_DELETE_THE_ITEM");
    }
    const QString question = Text("ETC", "IDS_DELETE_A_FILE");
    switch (Catalog().LanguageIndex()) {
        case 0: {
            // The first 26 bytes of the question lead into the count; a character is not cut.
            const QByteArray bytes = question.toUtf8();
            qsizetype cut = std::min<qsizetype>(26, bytes.size());
            // A byte of the form 10xxxxxx continues a character. If a three-byte character fills
            // bytes 25 to 27, the cut moves from 26 back to 25, where it starts. A question of 26
            // bytes or fewer is kept whole, and the size test keeps the index in range.
            while (cut > 0 && cut < bytes.size() &&
                   (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            return QString::fromUtf8(bytes.left(cut)) + QStringLiteral("%1 files?").arg(count);
        }
        case 1:
            // The count goes in first; the two texts then go in together, so a percent sign in the
            // first is not taken for a place to fill.
            return QStringLiteral("%1 %2 %3").arg(count).arg(Text("ETC", "IDS_ITEMS"), question);
        default:
            return question;
    }
}

bool LabelEditorOpen(const QAbstractItemView& view) {
    // An editor lives on the viewport while it is up; a closed one is hidden before it goes.
    const auto editors = view.viewport()->findChildren<QLineEdit*>();
    // isVisibleTo ignores whether the view itself is on screen: an open editor still counts while
    // the window is hidden.
    return std::any_of(editors.begin(), editors.end(),
                       [&view](const QLineEdit* editor) { return editor->isVisibleTo(&view); });
}

}  // namespace kemo::app
