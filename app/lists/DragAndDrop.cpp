// SPDX-License-Identifier: MIT
#include "DragAndDrop.h"

#include <QAbstractItemView>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace kemo::app {

namespace {

// Takes the drag events of a view's viewport before the view does.
class DropFilter : public QObject {
public:
    DropFilter(QAbstractItemView& view, DropAccepts accepts, DropAction drop)
        : QObject(&view), m_view(&view), m_accepts(std::move(accepts)), m_drop(std::move(drop)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* move = static_cast<QDragMoveEvent*>(event);
                if (move->mimeData() != nullptr && m_accepts(*move->mimeData())) {
                    move->setDropAction(Qt::CopyAction);
                    move->accept();
                } else {
                    move->ignore();
                }
                return true;
            }
            case QEvent::DragLeave:
                return true;
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (drop->mimeData() == nullptr || !m_accepts(*drop->mimeData())) {
                    drop->ignore();
                    return true;
                }
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                // The data belongs to the drag, which ends with this event: keep a copy.
                auto copy = std::make_shared<QMimeData>();
                const QMimeData& data = *drop->mimeData();
                // A drag of recorder files makes its PC files only when another program asks
                // for them; here its own type is all that is read.
                const bool recorderItems = data.hasFormat(QLatin1String(kRecorderItemsMimeType));
                for (const QString& format : data.formats()) {
                    if (!recorderItems || format == QLatin1String(kRecorderItemsMimeType)) {
                        copy->setData(format, data.data(format));
                    }
                }
                const QPoint at = drop->position().toPoint();
                // Message boxes and the transfer's start must not run inside the drag's own loop.
                QTimer::singleShot(0, m_view, [view = m_view, drop = m_drop, copy, at] {
                    if (view) {
                        drop(*copy, at);
                    }
                });
                return true;
            }
            default:
                return false;
        }
    }

private:
    QPointer<QAbstractItemView> m_view;
    DropAccepts m_accepts;
    DropAction m_drop;
};

}  // namespace

DragItemModel::DragItemModel(QObject* parent) : QStandardItemModel(parent) {}

DragItemModel::~DragItemModel() = default;

void DragItemModel::SetMimeSource(QStringList types, MimeSource source) {
    m_types = std::move(types);
    m_source = std::move(source);
}

void DragItemModel::SetCellSource(CellSource source) {
    m_cells = std::move(source);
}

QVariant DragItemModel::data(const QModelIndex& index, int role) const {
    if (m_cells && index.isValid() && index.column() > 0 && !index.parent().isValid() &&
        item(index.row(), index.column()) == nullptr) {
        return m_cells(index.row(), index.column(), role);
    }
    return QStandardItemModel::data(index, role);
}

QStringList DragItemModel::mimeTypes() const {
    return m_types;
}

QMimeData* DragItemModel::mimeData(const QModelIndexList&) const {
    // The pane knows its selection better than a list of cells does.
    return m_source ? m_source() : nullptr;
}

Qt::DropActions DragItemModel::supportedDragActions() const {
    return Qt::CopyAction;
}

QMimeData* MakePcPathsMime(const std::vector<QString>& paths) {
    if (paths.empty()) {
        return nullptr;
    }
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    auto* mime = new QMimeData;  // owned by the drag that asked for it
    mime->setUrls(urls);
    return mime;
}

QMimeData* MakeRecorderItemsMime(const std::vector<QString>& devicePaths) {
    if (devicePaths.empty()) {
        return nullptr;
    }
    QStringList lines;
    for (const QString& path : devicePaths) {
        lines.append(path);
    }
    auto* mime = new QMimeData;  // owned by the drag that asked for it
    mime->setData(QLatin1String(kRecorderItemsMimeType), lines.join(QLatin1Char('\n')).toUtf8());
    return mime;
}

std::vector<QString> PcPathsOf(const QMimeData& mime) {
    std::vector<QString> paths;
    if (!mime.hasUrls()) {
        return paths;
    }
    for (const QUrl& url : mime.urls()) {
        if (url.isLocalFile()) {
            const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
            // "/home/u/A/" names the folder A, as "/home/u/A" does.
            paths.push_back(path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1)
                                                                               : path);
        }
    }
    return paths;
}

std::vector<QString> RecorderPathsOf(const QMimeData& mime) {
    std::vector<QString> paths;
    const QString text = QString::fromUtf8(mime.data(QLatin1String(kRecorderItemsMimeType)));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        paths.push_back(line);
    }
    return paths;
}

void AllowDrags(QAbstractItemView& view) {
    view.setDragEnabled(true);
    view.setDragDropMode(QAbstractItemView::DragOnly);
    view.setDefaultDropAction(Qt::CopyAction);
}

void AcceptDrops(QAbstractItemView& view, DropAccepts accepts, DropAction drop) {
    view.viewport()->setAcceptDrops(true);
    // Owned by the view.
    view.viewport()->installEventFilter(new DropFilter(view, std::move(accepts), std::move(drop)));
}

}  // namespace kemo::app
