// SPDX-License-Identifier: MIT
#pragma once

// What the two file lists share: the four view modes over one model shown by an icon view and
// a details view, the rows of the selection, the names shown, and the delete question.

#include <QString>

#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QWidget;

namespace kemo::app {

// 0 large icons, 1 small icons, 2 list, 3 details (any other value: details).
void ShowViewMode(QStackedWidget& stack, QListView& icons, QWidget& details, int mode);

// The selected rows, in ascending order.
std::vector<int> SelectedRowsOf(const QItemSelectionModel& selection);
// The labels of the model's rows, in shown order.
std::vector<QString> LabelsOf(const QStandardItemModel& model);
// Adds every row labelled `name` to the selection.
void SelectRowsLabelled(const QStandardItemModel& model, QItemSelectionModel& selection,
                        const QString& name);

// A label of the view is being edited (its editor is up).
bool LabelEditorOpen(const QAbstractItemView& view);

// The question before deleting `count` items; `label` names the single one.
QString DeleteQuestion(int count, const QString& label);

}  // namespace kemo::app
