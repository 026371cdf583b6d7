// SPDX-License-Identifier: MIT
#pragma once

// What the two file lists share: one model shown by an icon view and a details view, the four
// view modes, sorting by a click on a column header, the selection, and the context menus (the
// item menu while something is selected, else the background menu with the view modes and the
// sort order).

#include <QString>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <map>
#include <vector>

class QAbstractItemView;
class QAction;
class QContextMenuEvent;
class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace kemo::app {

class DragItemModel;

class CFileListBase : public QWidget {
    Q_OBJECT
public:
    // The lists' own command numbers (their context menus); sort key k is kListSortName + k.
    static constexpr int kListLargeIcons = 59409;
    static constexpr int kListSmallIcons = 59408;
    static constexpr int kListList = 59410;
    static constexpr int kListDetails = 59411;
    static constexpr int kListSortName = 32830;

    std::vector<int> SelectedRows() const;
    int SelectedCount() const;
    // The labels shown, in shown order.
    std::vector<QString> ShownNames() const;
    void SelectByName(const QString& name);
    int ViewMode() const { return m_viewMode; }

    // Opens the menu a right click at `global` opens.
    virtual void OpenContextMenu(const QPoint& global);

    QTreeView* DetailsView() const { return m_details; }
    QListView* IconView() const { return m_icons; }
    QStandardItemModel* Model() const;

protected:
    // `viewMode` is the document's record of this list's mode; `headers` name the columns.
    CFileListBase(QWidget* parent, const QStringList& headers, int& viewMode);

    struct MenuEntry {
        int id;           // 0: a separator
        const char* key;  // in the menu's section
    };

    // 0 large icons, 1 small icons, 2 list, 3 details.
    void ApplyViewMode(int mode);
    QAbstractItemView* CurrentView() const;
    // Shows the entries and runs the command of the one chosen.
    void RunItemMenu(const QPoint& global, const char* section,
                     std::initializer_list<MenuEntry> entries);
    // The view modes and, in a sub-menu, the sort keys, each checked when current; the command
    // of each action goes into `commands`.
    void AddViewAndSortEntries(QMenu& menu, const char* section,
                               std::initializer_list<const char*> sortKeys, int sortKey,
                               std::map<QAction*, int>& commands);
    // Carries out a view-mode or sort command of the background menu; false for any other.
    bool RunViewOrSortCommand(int id);

    virtual void OpenItemMenu(const QPoint& global) = 0;
    virtual void OpenBackgroundMenu(const QPoint& global) = 0;
    virtual bool ItemEntryEnabled(int id) = 0;
    virtual void RunMenuCommand(int id) = 0;
    // A header click or the sort menu chose the key.
    virtual void ChooseSortKey(int key) = 0;
    // Double click or Enter on a row.
    virtual void ActivateRow(int row) = 0;
    virtual void UpdateStatusStrip() = 0;

    void contextMenuEvent(QContextMenuEvent* event) override;

    QStackedWidget* m_stack;
    DragItemModel* m_model;  // one model behind both views, so they share selection
    QItemSelectionModel* m_selection;
    QTreeView* m_details;
    QListView* m_icons;

private:
    int& m_viewMode;
    int m_sortKeyCount = 0;  // of the last background menu
};

}  // namespace kemo::app
