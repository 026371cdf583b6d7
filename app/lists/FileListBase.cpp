// SPDX-License-Identifier: MIT
#include "FileListBase.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

#include "DragAndDrop.h"
#include "ItemLists.h"
#include "app/texts/Texts.h"
#include "app/windows/Mnemonics.h"

namespace kemo::app {

// Puts one model and one selection behind an icon view and a details view in a stack, so switching
// views keeps the rows and what is selected. Activations, header clicks and selection changes go
// to virtual methods that the derived list supplies. Menus map each action to a command number,
// and RunViewOrSortCommand turns the view and sort numbers back into a mode or key. The view mode
// is a reference to the caller's int, which must outlive this widget.
CFileListBase::CFileListBase(QWidget* parent, const QStringList& headers, int& viewMode)
    : QWidget(parent),
      m_stack(new QStackedWidget(this)),
      m_model(new DragItemModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)),
      m_details(new QTreeView(m_stack)),
      m_icons(new QListView(m_stack)),
      m_viewMode(viewMode) {
    setMinimumSize(160, 120);
    m_model->setColumnCount(static_cast<int>(headers.size()));
    m_model->setHorizontalHeaderLabels(headers);
    // Needs at least two headers: horizontalHeaderItem returns null for a column that does not
    // exist.
    m_model->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        view->setModel(m_model);
        // Must follow setModel, which gives the view a fresh selection model of its own and would
        // undo the sharing.
        view->setSelectionModel(m_selection);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A click on an icon selects its entry, every column of it, as one in the details does.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        // A double click or Enter, as the desktop's style has items activated.
        connect(view, &QAbstractItemView::activated, this,
                [this](const QModelIndex& index) { ActivateRow(index.row()); });
    }
    m_details->setRootIsDecorated(false);
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    // A click on a column header sorts by it, folders first under every key.
    m_details->header()->setSectionsClickable(true);
    connect(m_details->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ChooseSortKey(column); });
    m_stack->addWidget(m_icons);
    m_stack->addWidget(m_details);
    // The handler reaches a pure virtual method, so the selection must not change before the
    // derived constructor has taken over.
    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateStatusStrip(); });
}

QStandardItemModel* CFileListBase::Model() const {
    return m_model;
}

std::vector<int> CFileListBase::SelectedRows() const {
    return SelectedRowsOf(*m_selection);
}

int CFileListBase::SelectedCount() const {
    return static_cast<int>(SelectedRows().size());
}

std::vector<QString> CFileListBase::ShownNames() const {
    return LabelsOf(*m_model);
}

void CFileListBase::SelectByName(const QString& name) {
    SelectRowsLabelled(*m_model, *m_selection, name);
}

void CFileListBase::ApplyViewMode(int mode) {
    // Writes through the reference, so the caller's record changes along with the view.
    m_viewMode = mode;
    ShowViewMode(*m_stack, *m_icons, *m_details, mode);
}

QAbstractItemView* CFileListBase::CurrentView() const {
    // The cast holds because the constructor puts only the two item views in the stack.
    return static_cast<QAbstractItemView*>(m_stack->currentWidget());
}

void CFileListBase::contextMenuEvent(QContextMenuEvent* event) {
    OpenContextMenu(event->globalPos());
}

void CFileListBase::OpenContextMenu(const QPoint& global) {
    // The selection, not what lies under the mouse, chooses the menu.
    if (SelectedCount() == 0) {
        OpenBackgroundMenu(global);
    } else {
        OpenItemMenu(global);
    }
}

void CFileListBase::RunItemMenu(const QPoint& global, const char* section,
                                std::initializer_list<MenuEntry> entries) {
    QMenu menu(this);
    std::map<QAction*, int> commands;
    for (const MenuEntry& entry : entries) {
        // Tested before the text lookup, so a separator's key is never used.
        if (entry.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(Text(section, entry.key));
        action->setEnabled(ItemEntryEnabled(entry.id));
        commands[action] = entry.id;
    }
    AssignMnemonics(menu);
    // exec blocks until the menu closes and returns null when it is dismissed, in which case no
    // command runs.
    if (QAction* chosen = menu.exec(global); chosen != nullptr) {
        RunMenuCommand(commands[chosen]);
    }
}

void CFileListBase::AddViewAndSortEntries(QMenu& menu, const char* section,
                                          std::initializer_list<const char*> sortKeys, int sortKey,
                                          std::map<QAction*, int>& commands) {
    auto* views = new QActionGroup(&menu);  // owned by the menu
    const std::pair<int, const char*> modes[] = {{kListLargeIcons, "ID_VIEW_LARGEICON"},
                                                 {kListSmallIcons, "ID_VIEW_SMALLICON"},
                                                 {kListList, "ID_VIEW_LIST"},
                                                 {kListDetails, "ID_VIEW_DETAILS"}};
    for (int mode = 0; mode < 4; ++mode) {
        QAction* a = menu.addAction(Text(section, modes[mode].second));
        a->setCheckable(true);
        // An out-of-range mode still checks one entry: 7 checks details and -1 checks large icons,
        // while m_viewMode itself stays as it was.
        a->setChecked(std::clamp(m_viewMode, 0, 3) == mode);
        views->addAction(a);
        commands[a] = modes[mode].first;
    }
    menu.addSeparator();
    QMenu* sort = menu.addMenu(Text(section, "IDS_SORT_ICON"));
    auto* sorts = new QActionGroup(sort);  // owned by the sub-menu
    int key = 0;
    for (const char* text : sortKeys) {
        QAction* a = sort->addAction(Text(section, text));
        a->setCheckable(true);
        a->setChecked(sortKey == key);
        sorts->addAction(a);
        // The position in sortKeys is the sort key, so the third text, key 2, gets 32830 + 2 =
        // 32832.
        commands[a] = kListSortName + key;
        ++key;
    }
    // Sets the range of sort commands that RunViewOrSortCommand accepts; until a menu has been
    // filled here it is 0 and no sort command matches.
    m_sortKeyCount = key;
}

bool CFileListBase::RunViewOrSortCommand(int id) {
    // Same order as the table in AddViewAndSortEntries. The numbers do not rise with the mode, so
    // they are looked up instead of subtracted: 59408 is mode 1, 59409 is mode 0.
    const int modes[] = {kListLargeIcons, kListSmallIcons, kListList, kListDetails};
    for (int mode = 0; mode < 4; ++mode) {
        if (modes[mode] == id) {
            ApplyViewMode(mode);
            return true;
        }
    }
    // With four sort keys, 32830 to 32833 are taken and become keys 0 to 3; 32834 falls through to
    // false, leaving it to the caller.
    if (id >= kListSortName && id < kListSortName + m_sortKeyCount) {
        ChooseSortKey(id - kListSortName);
        return true;
    }
    return false;
}

}  // namespace kemo::app
