// SPDX-License-Identifier: MIT
#pragma once

// The plumbing of drag and drop for the panes: what a drag from a file list carries, and views
// that take drops without their own handling (which would move the model's rows about).

#include <QStandardItemModel>
#include <QString>

#include <functional>
#include <vector>

class QAbstractItemView;
class QMimeData;

namespace kemo::app {

// What a drag of recorder entries carries: their device paths, one a line, in UTF-8. Only this
// program reads it: a recorder file has no PC path another program could open.
inline constexpr char kRecorderItemsMimeType[] = "application/x-kemo-recorder-items";

// The model behind a file list whose selected rows can be dragged: what a drag carries comes
// from the pane (null: nothing may be dragged now).
class DragItemModel : public QStandardItemModel {
    Q_OBJECT
public:
    using MimeSource = std::function<QMimeData*()>;
    explicit DragItemModel(QObject* parent);
    ~DragItemModel() override;

    void SetMimeSource(QStringList types, MimeSource source);
    // What the cells beyond the first column show where the pane keeps no item for them: a
    // large folder then costs one item a row, the rest asked for when shown (null: items only).
    using CellSource = std::function<QVariant(int row, int column, int role)>;
    void SetCellSource(CellSource source);

    QVariant data(const QModelIndex& index, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QStringList m_types;
    MimeSource m_source;
    CellSource m_cells;
};

// Local files and folders as a drag carries them to any program (text/uri-list).
QMimeData* MakePcPathsMime(const std::vector<QString>& paths);
QMimeData* MakeRecorderItemsMime(const std::vector<QString>& devicePaths);
// The local paths a drop carries; links to anything but local files are left out.
std::vector<QString> PcPathsOf(const QMimeData& mime);
std::vector<QString> RecorderPathsOf(const QMimeData& mime);

// Lets the selected rows of the view be dragged, carrying what its model's mimeData gives.
void AllowDrags(QAbstractItemView& view);

// Makes the view a drop target: `accepts` says whether data may land at all; `drop` gets it
// with the point under the pointer in the viewport's coordinates, once the drop's own event
// has ended (so the drag source is no longer waiting). The view's own drop handling never runs.
using DropAccepts = std::function<bool(const QMimeData&)>;
using DropAction = std::function<void(const QMimeData&, const QPoint&)>;
void AcceptDrops(QAbstractItemView& view, DropAccepts accepts, DropAction drop);

}  // namespace kemo::app
