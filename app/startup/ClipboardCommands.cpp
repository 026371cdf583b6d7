// SPDX-License-Identifier: MIT
#include "ClipboardCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "DropCommands.h"
#include "app/frame/Entries.h"
#include "app/frame/MainFrame.h"
#include "app/lists/DragAndDrop.h"
#include "app/paths/PathHelpers.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app {

namespace {

// Copies from, and pastes into, whichever pane holds the keyboard focus at the moment the key is
// pressed. WireClipboard ties two window-wide actions to the copy and paste functions; both ask
// FocusedPane where they are. The format of the clipboard data tells which side it came from, and
// paste accepts it only in a pane of the opposite side before handing the paths to the drop
// commands. No state is kept here between the two keys: the clipboard carries it.
enum class Pane { None, PcTree, PcList, RecorderTree, RecorderList };

// The pane the keyboard is in.
Pane FocusedPane(CMainFrame& frame) {
    const std::pair<QWidget*, Pane> panes[] = {
        {frame.PcTreeView(), Pane::PcTree},
        {frame.PcListView(), Pane::PcList},
        {frame.DeviceTreeView(), Pane::RecorderTree},
        {frame.DeviceListView(), Pane::RecorderList},
    };
    // The focus may sit on a widget inside a pane, so the search climbs the parents until one
    // matches. Focus outside the four panes, or nowhere, gives None.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        for (const auto& [pane, which] : panes) {
            if (w == pane) {
                return which;
            }
        }
    }
    return Pane::None;
}

// The desktop's file managers also read which of copy or cut the user meant.
void AddFileManagerCopyMark(QMimeData& mime, const std::vector<QString>& paths) {
    QByteArray mark("copy");
    for (const QString& path : paths) {
        mark += '\n' + QUrl::fromLocalFile(path).toEncoded();
    }
    mime.setData(QStringLiteral("x-special/gnome-copied-files"), mark);
}

}  // namespace

bool CopySelectionToClipboard(CMainFrame& frame) {
    // Held here so that it is freed on an early return. The clipboard is not touched until the
    // end, so a refused copy leaves its earlier content in place.
    std::unique_ptr<QMimeData> mime;
    switch (FocusedPane(frame)) {
        case Pane::PcList:
        case Pane::PcTree: {
            std::vector<QString> paths;
            // The list can give several paths, the tree just its current folder.
            if (FocusedPane(frame) == Pane::PcList) {
                paths = frame.PcListView()->SelectedPaths();
            } else if (QTreeWidgetItem* node = frame.PcTreeView()->Tree()->currentItem()) {
                paths = {CZLDView::NodePath(node)};
            }
            if (paths.empty()) {
                return false;
            }
            mime.reset(MakePcPathsMime(paths));
            AddFileManagerCopyMark(*mime, paths);
            break;
        }
        case Pane::RecorderList: {
            // Folders do not upload: what Ctrl+V could not take is not offered.
            const auto entries = frame.DeviceListView()->SelectedEntries();
            // One folder among the selected entries refuses the whole copy; the files beside it
            // are not copied alone.
            if (entries.empty() || std::any_of(entries.begin(), entries.end(),
                                               [](const DeviceEntry* e) { return e->isFolder; })) {
                return false;
            }
            mime.reset(MakeRecorderItemsMime(frame.DeviceListView()->SelectedPaths()));
            break;
        }
        case Pane::RecorderTree:
        case Pane::None:
            return false;
    }
    // release() is needed because a second owner here would delete the data the clipboard now
    // holds.
    QGuiApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
    return true;
}

bool PasteClipboard(CMainFrame& frame) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr) {
        return false;
    }
    // This decides the direction: recorder items go to the PC panes, anything else must yield PC
    // paths and goes to the recorder panes.
    const bool recorderItems = mime->hasFormat(QLatin1String(kRecorderItemsMimeType));
    switch (FocusedPane(frame)) {
        case Pane::PcList:
        case Pane::PcTree: {
            // The paths are held in a local list before the transfer starts, so it does not depend
            // on the clipboard keeping its content.
            const std::vector<QString> paths = RecorderPathsOf(*mime);
            if (!recorderItems || paths.empty()) {
                return false;
            }
            // The files upload from where they were copied, into the PC folder shown.
            ShowRecorderFolderOf(frame, paths);
            DropRecorderItemsOnPc(frame, paths, QString());
            return true;
        }
        case Pane::RecorderList:
        case Pane::RecorderTree: {
            const std::vector<QString> paths = PcPathsOf(*mime);
            // Recorder items are refused here even if the data also yields PC paths, so a recorder
            // copy is not pasted back onto the recorder.
            if (recorderItems || paths.empty()) {
                return false;
            }
            DropPcItemsOnRecorder(frame, paths, QString());
            return true;
        }
        case Pane::None:
            break;
    }
    return false;
}

void WireClipboard(CMainFrame& frame) {
    // Window-wide keys: a line editor that has the keyboard (a rename) takes them first.
    auto* copy = new QAction(&frame);  // owned by the window
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action belongs to a widget; being a child of the frame is not
    // enough.
    frame.addAction(copy);
    // With the frame as context the connection ends when the frame does, so the captured reference
    // is not used after it. The result is dropped: a key with nothing to do passes without a
    // message.
    QObject::connect(copy, &QAction::triggered, &frame,
                     [&frame] { CopySelectionToClipboard(frame); });
    auto* paste = new QAction(&frame);
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WindowShortcut);
    frame.addAction(paste);
    QObject::connect(paste, &QAction::triggered, &frame, [&frame] { PasteClipboard(frame); });
}

}  // namespace kemo::app
