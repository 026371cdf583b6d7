// SPDX-License-Identifier: MIT
#pragma once

// Downloads of PC files and folders into the device folder the user is in: what a batch sends
// and leaves out, the checks against the recorder (files per folder, free space), the folder
// and transfer queues, and the hand-over to the frame's scheduler.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QWidget;

namespace kemo::app {

class CMainFrame;

struct PlannedFile {
    QString pcPath;
    QString devicePath;
    std::uint64_t size = 0;
};

// What a download sends: device folders (parents first), the files, and what it leaves out.
struct DownloadPlan {
    std::vector<QString> folders;
    std::vector<PlannedFile> files;
    std::uint64_t bytes = 0;
    // Each file's size rounded up, then added up: a file of a few bytes still takes room, and
    // the free-space check is to refuse it before anything is sent.
    std::uint64_t kilobytes = 0;
    QStringList empty;       // files of 0 bytes, which the recorder does not take
    QStringList links;       // links, never followed
    QStringList unstorable;  // names the recorder's code page cannot hold, left out
    bool fits = true;        // false when the folders or files exceed the queues
};

// The folders of a device path below its drive, parents first (C:\A\B: C:\A, C:\A\B).
std::vector<QString> TargetPathFolders(const QString& target);

// The selected PC files into the device folder `target`: folders and links among them are not
// sent; empty files and names the recorder cannot hold are left out and named.
DownloadPlan PlanFileDownload(const std::vector<QString>& pcPaths, const QString& target);

// The selected PC folders with everything below them into `target`; the selected links are
// left out and named, as are links and empty files inside, by their path below `pcFolder`
// (the folder shown). Empty when the selection holds neither folders nor links.
DownloadPlan PlanFolderDownload(const std::vector<QString>& pcPaths, const QString& target,
                                const QString& pcFolder);

// The device folder a download goes into; empty while the device panes are empty.
QString DownloadFolder(const CMainFrame& frame);

// The device checks both downloads make first; false when the user has been told (boxes over
// `parent`). The file download also empties the device panes when the recorder is gone. On
// true the frame's queues are empty.
bool DownloadDeviceReady(CMainFrame& frame, QWidget* parent, bool resetWhenGone);

// Checks, queues and starts the batch; every refusal is told over `parent`. The frame's
// queues must be empty (DownloadDeviceReady).
void StartFileDownload(CMainFrame& frame, QWidget* parent, const std::vector<QString>& pcPaths);
void StartFolderDownload(CMainFrame& frame, QWidget* parent, const std::vector<QString>& pcPaths,
                         const QString& pcFolder);

}  // namespace kemo::app
