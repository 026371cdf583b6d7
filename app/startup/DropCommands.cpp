// SPDX-License-Identifier: MIT
#include "DropCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QMimeData>
#include <QPointer>
#include <QTreeView>

#include <algorithm>

#include "DragOut.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/lists/DragAndDrop.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app {

namespace {

// Turns a drop on one of the four panes into the transfer command of the side the items come from.
// WireDragAndDrop connects the panes; a drop first works out the folder under the pointer, then
// DropPcItemsOnRecorder or DropRecorderItemsOnPc brings both sides to the right folders, selects
// the dropped items by name in the source list and sends that list its command. An empty target
// folder stands for the one shown at the moment. The command takes its items from the selection,
// so the folders have to be shown before the items are selected, and the items selected before the
// command runs.
QString WithoutTrailingBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) ? path.chopped(1) : path;
}

// One trailing backslash makes no difference, upper and lower case do: "C:\A\" and "C:\A" match,
// "C:\A" and "C:\a" do not.
bool SameDeviceFolder(const QString& a, const QString& b) {
    return WithoutTrailingBackslash(a) == WithoutTrailingBackslash(b);
}

// Compares the cleaned text of the paths, so "/m/x/../a/" equals "/m/a". Links are not followed: a
// folder reached under two names counts as two folders.
bool SamePcFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// Makes the folder the shown device folder, through the tree as opening it does; false when it
// could not be shown (the tree has told the user why).
bool ShowDeviceFolder(CMainFrame& frame, const QString& folder) {
    CZLDDoc& doc = frame.Document();
    // Nothing to switch to. An empty folder means the shown one, which is a success as long as
    // some folder is shown at all.
    if (folder.isEmpty() || SameDeviceFolder(folder, doc.GetDevicePath())) {
        return !doc.GetDevicePath().isEmpty();
    }
    CDeviceTreeCtrl* tree = frame.DeviceTreeView()->Tree();
    QTreeWidgetItem* node = tree->FindNodeByPath(folder);
    if (node == nullptr) {
        // Opening the parent reads its children, the folder among them.
        QTreeWidgetItem* parent = tree->FindNodeByPath(ParentFolder(folder));
        if (parent != nullptr && !parent->isExpanded()) {
            parent->setExpanded(true);
        }
        node = tree->FindNodeByPath(folder);
        // Still unknown with its parent open, so the folder gets a node of its own.
        if (node == nullptr) {
            node = tree->AddFolderNode(WithoutTrailingBackslash(folder));
        }
    }
    if (node == nullptr) {
        return false;
    }
    tree->scrollToItem(node);
    tree->SelectNode(node);
    // Read back from the document rather than taken from the selection: if the selection did not
    // lead to the folder, the path differs and the caller stops before any transfer.
    return SameDeviceFolder(folder, doc.GetDevicePath());
}

// Makes the folder the shown PC folder; false when it could not be listed.
bool ShowPcFolder(CMainFrame& frame, const QString& folder) {
    CZLDDoc& doc = frame.Document();
    if (folder.isEmpty() || SamePcFolder(folder, doc.GetPcPath())) {
        return !doc.GetPcPath().isEmpty();
    }
    // A file, or a folder that is gone, is turned down before the tree and the document are
    // touched.
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    // Selecting the folder in the tree lists it; a folder the tree does not hold is listed here.
    if (!frame.PcTreeView()->RevealFolder(folder)) {
        doc.ReadPcFolder(folder);
    }
    return SamePcFolder(folder, doc.GetPcPath());
}

// Serves both refusals of DropPcItemsOnRecorder: files mixed with folders, and items out of
// different folders.
void RefuseMixedDrop(CMainFrame& frame) {
    ShowMessageBox(&frame, Text("MESSAGE_CAPTION", "IDS_DOWNLOAD_A_FILE_HAS_FAILED"),
                   Text("LOADSTRING", "IDS_MSG_DROP_ONE_KIND"), BoxIcon::Stop);
}

// The folder a drop onto a device list row goes into: the row's folder, else the shown one.
QString DeviceListTarget(CMainFrame& frame, QAbstractItemView& view, const QPoint& at) {
    const QModelIndex index = view.indexAt(at);
    CTmListView* list = frame.DeviceListView();
    const DeviceEntryList* entries = frame.Document().GetDeviceEntries();
    // Below the last row there is no index; the empty result then makes the shown folder the
    // target.
    if (!index.isValid() || entries == nullptr) {
        return QString();
    }
    // The row number comes from the view but is used on the list's model, so the two have to
    // number their rows alike. Column 0 holds the name, whichever column the pointer is over. A
    // drop on a file's row also gives an empty result and so lands in the shown folder.
    const QString name = list->Model()->item(index.row(), 0)->text();
    const bool folder = std::any_of(entries->begin(), entries->end(), [&](const DeviceEntry& e) {
        return e.isFolder && e.name == name;
    });
    return folder ? list->GetItemPath(index.row()) : QString();
}

// Asks the file system whether the row is a folder, so a file, or a folder deleted since it was
// listed, gives the empty path and with it the shown folder.
QString PcListTarget(CMainFrame& frame, QAbstractItemView& view, const QPoint& at) {
    const QModelIndex index = view.indexAt(at);
    if (!index.isValid()) {
        return QString();
    }
    const QString path = QDir(frame.Document().GetPcPath())
                             .filePath(frame.PcListView()->Model()->item(index.row(), 0)->text());
    return QFileInfo(path).isDir() ? path : QString();
}

// A drag out of the device list offers text/uri-list as well, and asking for that list starts the
// upload. With the recorder type tested first, PcPathsOf is not reached for such a drag.
bool CarriesPcItems(const QMimeData& mime) {
    return !mime.hasFormat(QLatin1String(kRecorderItemsMimeType)) && !PcPathsOf(mime).empty();
}

bool CarriesRecorderItems(const QMimeData& mime) {
    return mime.hasFormat(QLatin1String(kRecorderItemsMimeType));
}

}  // namespace

void DropPcItemsOnRecorder(CMainFrame& frame, const std::vector<QString>& pcPaths,
                           const QString& deviceFolder) {
    // Asked before anything else, so that a refusal leaves both folders and the selection as they
    // were.
    if (!frame.MayUseDevice()) {
        return;
    }
    std::vector<QFileInfo> items;
    for (const QString& path : pcPaths) {
        const QFileInfo info(path);
        // Paths that no longer exist fall away without a message; the others still go.
        if (info.exists()) {
            items.push_back(info);
        }
    }
    if (items.empty()) {
        return;
    }
    // The first item sets the kind and the source folder for the rest: /m/a.mp3 with /m/b.mp3
    // passes, /m/a.mp3 with /n/b.mp3 is refused.
    const bool folders = items.front().isDir();
    const QString source = items.front().absolutePath();
    for (const QFileInfo& info : items) {
        // One command takes one kind from one folder, as one selection in the PC list holds.
        if (info.isDir() != folders || !SamePcFolder(info.absolutePath(), source)) {
            RefuseMixedDrop(frame);
            return;
        }
    }
    // The recorder side comes first; when its folder cannot be shown, the PC pane stays where it
    // is.
    if (!ShowDeviceFolder(frame, deviceFolder) || !ShowPcFolder(frame, source)) {
        return;
    }
    CPcListView* list = frame.PcListView();
    // Items still selected from before would otherwise be transferred along with the dropped ones.
    list->DetailsView()->clearSelection();
    for (const QFileInfo& info : items) {
        list->SelectByName(info.fileName());
    }
    if (list->SelectedCount() == 0) {
        return;
    }
    list->OnCommand(folders ? cmd::kFolderDownload : cmd::kFileDownload);
    frame.Router().UpdateAll();
}

void DropRecorderItemsOnPc(CMainFrame& frame, const std::vector<QString>& devicePaths,
                           const QString& pcFolder) {
    if (!frame.MayUseDevice() || devicePaths.empty()) {
        return;
    }
    CTmListView* list = frame.DeviceListView();
    const QString shown = frame.Document().GetDevicePath();
    // Only what the device list shows can be dragged from it; anything else is stale.
    for (const QString& path : devicePaths) {
        // The selection below goes by name alone, so a path from another folder could pick a file
        // of the same name here. One such path ends the whole drop.
        if (!SameDeviceFolder(ParentFolder(path), shown)) {
            return;
        }
    }
    if (!ShowPcFolder(frame, pcFolder)) {
        return;
    }
    list->DetailsView()->clearSelection();
    for (const QString& path : devicePaths) {
        list->SelectByName(LastPathComponent(path));
    }
    const auto selected = list->SelectedEntries();
    // Folders are not uploaded: the command is disabled for them.
    if (selected.empty() || std::any_of(selected.begin(), selected.end(),
                                        [](const DeviceEntry* e) { return e->isFolder; })) {
        return;
    }
    list->OnCommand(cmd::kFileUpload);
    frame.Router().UpdateAll();
}

// The first path speaks for the rest, which are taken to lie in the same folder.
void ShowRecorderFolderOf(CMainFrame& frame, const std::vector<QString>& devicePaths) {
    if (!devicePaths.empty()) {
        ShowDeviceFolder(frame, ParentFolder(devicePaths.front()));
    }
}

// The handlers keep plain pointers to the frame and its panes, so these must live as long as the
// handlers can be called. The store of drag folders is held by a QPointer and checked before use.
void WireDragAndDrop(CMainFrame& frame) {
    CTmListView* deviceList = frame.DeviceListView();
    CPcListView* pcList = frame.PcListView();
    CDeviceTreeCtrl* deviceTree = frame.DeviceTreeView()->Tree();
    QTreeWidget* pcTree = frame.PcTreeView()->Tree();
    CMainFrame* owner = &frame;
    // Owned by the frame: the folders of the drags out go at the latest with it.
    QPointer<DragOutFolders> folders = new DragOutFolders(&frame);
    if (auto* model = qobject_cast<DragItemModel*>(deviceList->Model())) {
        model->SetMimeSource(
            {QLatin1String(kRecorderItemsMimeType), QStringLiteral("text/uri-list")},
            [owner, folders, deviceList]() -> QMimeData* {
                // Runs when drag data is asked for, so it sees the selection of that moment. A
                // selection holding a folder gives no data, in line with DropRecorderItemsOnPc,
                // which does not upload folders.
                const auto entries = deviceList->SelectedEntries();
                if (entries.empty() || !folders ||
                    std::any_of(entries.begin(), entries.end(),
                                [](const DeviceEntry* e) { return e->isFolder; })) {
                    return nullptr;
                }
                // Owned by the drag that asked for it.
                return new RecorderDragMime(*owner, *folders, deviceList->SelectedPaths());
            });
    }
    if (auto* model = qobject_cast<DragItemModel*>(pcList->Model())) {
        model->SetMimeSource({QStringLiteral("text/uri-list")},
                             [pcList] { return MakePcPathsMime(pcList->SelectedPaths()); });
    }

    // Both views of the list take the same drops; the captured view is the one the drop point is
    // looked up in.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(deviceList->DetailsView()),
                                    static_cast<QAbstractItemView*>(deviceList->IconView())}) {
        AllowDrags(*view);
        AcceptDrops(*view, CarriesPcItems, [owner, view](const QMimeData& mime, const QPoint& at) {
            DropPcItemsOnRecorder(*owner, PcPathsOf(mime), DeviceListTarget(*owner, *view, at));
        });
    }
    AcceptDrops(
        *deviceTree, CarriesPcItems, [owner, deviceTree](const QMimeData& mime, const QPoint& at) {
            // Empty space in the tree has no node; the empty path then stands for the shown
            // folder.
            QTreeWidgetItem* node = deviceTree->itemAt(at);
            DropPcItemsOnRecorder(*owner, PcPathsOf(mime),
                                  node != nullptr ? deviceTree->GetNodePath(node) : QString());
        });
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(pcList->DetailsView()),
                                    static_cast<QAbstractItemView*>(pcList->IconView())}) {
        AllowDrags(*view);
        AcceptDrops(*view, CarriesRecorderItems,
                    [owner, view](const QMimeData& mime, const QPoint& at) {
                        DropRecorderItemsOnPc(*owner, RecorderPathsOf(mime),
                                              PcListTarget(*owner, *view, at));
                    });
    }
    AcceptDrops(*pcTree, CarriesRecorderItems,
                [owner, pcTree](const QMimeData& mime, const QPoint& at) {
                    QTreeWidgetItem* node = pcTree->itemAt(at);
                    DropRecorderItemsOnPc(*owner, RecorderPathsOf(mime),
                                          node != nullptr ? CZLDView::NodePath(node) : QString());
                });
}

}  // namespace kemo::app
