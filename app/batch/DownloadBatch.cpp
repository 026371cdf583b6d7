// SPDX-License-Identifier: MIT
#include "DownloadBatch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include "ReplaceQuestion.h"
#include "app/frame/MainFrame.h"
#include "app/frame/RecorderWatcher.h"
#include "app/frame/ZLDDoc.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"
#include "link/DeviceText.h"

namespace kemo::app {

namespace {

// What a file takes of the recorder's free space, in whole kilobytes.
std::uint64_t KilobytesTaken(std::uint64_t size) {
    return (size + 1023) / 1024;
}

bool Storable(const QFileInfo& entry) {
    return ToDeviceText(entry.fileName().toStdString()).has_value();
}

// The recorder holds at most this many files in one folder.
constexpr std::size_t kFilesPerFolder = 256;

bool OverQueues(const DownloadPlan& plan) {
    return plan.folders.size() > static_cast<std::size_t>(kQueueCapacity) ||
           plan.files.size() > static_cast<std::size_t>(kQueueCapacity);
}

// Plans the folder's tree below the device folder; false when it does not fit the queues.
bool PlanFolderTree(const QString& pcFolder, const QString& deviceFolder, const QDir& shown,
                    DownloadPlan& plan) {
    const QFileInfoList entries = QDir(pcFolder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        const QString target = deviceFolder + QLatin1Char('\\') + entry.fileName();
        // A link may lead anywhere: only what lies in the folder itself is sent.
        if (entry.isSymLink()) {
            plan.links << shown.relativeFilePath(entry.filePath());
        } else if ((entry.isDir() || entry.isFile()) && !Storable(entry)) {
            // A folder goes with all it holds: none of it could be named below it.
            plan.unstorable << shown.relativeFilePath(entry.filePath());
        } else if (entry.isDir()) {
            plan.folders.push_back(target);
            if (!PlanFolderTree(entry.filePath(), target, shown, plan)) {
                return false;
            }
        } else if (entry.isFile()) {
            if (entry.size() == 0) {
                plan.empty << shown.relativeFilePath(entry.filePath());
            } else {
                const auto size = static_cast<std::uint64_t>(entry.size());
                plan.files.push_back({entry.filePath(), target, size});
                plan.bytes += size;
                plan.kilobytes += KilobytesTaken(size);
            }
        }
        if (OverQueues(plan)) {
            return false;
        }
    }
    return true;
}

// Free kilobytes of the device area of the download folder; none when they cannot be read.
std::optional<std::uint64_t> FreeDeviceKB(CMainFrame& frame, const QString& target) {
    const DeviceArea area =
        target.startsWith(QLatin1Char('C')) ? DeviceArea::System : DeviceArea::SdCard;
    DriveInfo drive;
    if (frame.Door().ReadDriveInfo(area, drive) != LinkStatus::Ok) {
        return std::nullopt;
    }
    return drive.FreeBytes() / 1024;
}

// Tells the user when the free space could not be read (the recorder is not answering).
bool FreeSpaceReadable(std::optional<std::uint64_t> free, QWidget* parent) {
    if (free) {
        return true;
    }
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"), NotConnectedText(),
                   BoxIcon::Stop);
    return false;
}

void RefuseSize(QWidget* parent, const char* textKey) {
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_DATA_SIZE_ERRROR"),
                   Text("LOADSTRING", textKey), BoxIcon::Stop);
}

void QueuePlan(CMainFrame& frame, const DownloadPlan& plan) {
    for (const QString& folder : plan.folders) {
        frame.QueueFolder(folder);
    }
    for (const PlannedFile& file : plan.files) {
        frame.QueueTransfer(file.pcPath, file.devicePath, file.size);
    }
    frame.m_strBatchNote.clear();
    frame.AddToBatchNote("IDS_MSG_SKIPPED_EMPTY_FILES", plan.empty);
    frame.AddToBatchNote("IDS_MSG_SKIPPED_LINKS", plan.links);
    frame.AddToBatchNote("IDS_MSG_SKIPPED_UNSTORABLE", plan.unstorable);
}

// A selection of which nothing can be sent: what was left out is said, as at a batch's end.
void TellNothingSent(CMainFrame& frame, const DownloadPlan& plan) {
    frame.m_strBatchNote.clear();
    frame.AddToBatchNote("IDS_MSG_SKIPPED_EMPTY_FILES", plan.empty);
    frame.AddToBatchNote("IDS_MSG_SKIPPED_LINKS", plan.links);
    frame.AddToBatchNote("IDS_MSG_SKIPPED_UNSTORABLE", plan.unstorable);
    const QString note = frame.m_strBatchNote;
    frame.m_strBatchNote.clear();
    frame.ShowBatchNote(note);
}

// Asks about the queued files the recorder already holds, then starts the queued batch; after a
// Cancel nothing is queued and nothing starts.
void StartQueuedDownload(CMainFrame& frame, int redraw, int followUp) {
    // Asked before any folder is made, so a Cancel leaves the recorder as it was; a folder the
    // batch has still to make holds nothing to replace.
    if (!ConfirmReplacements(frame, true)) {
        frame.m_aFolderQueue.clear();
        frame.m_nFolderIndex = 0;
        return;
    }
    frame.StartOperation(redraw, pending::kFolders, followUp);
}

}  // namespace

std::vector<QString> TargetPathFolders(const QString& target) {
    std::vector<QString> folders;
    const QStringList parts = target.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString along = parts.value(0);
    for (int i = 1; i < parts.size(); ++i) {
        along += QLatin1Char('\\') + parts[i];
        if (std::find(folders.begin(), folders.end(), along) == folders.end()) {
            folders.push_back(along);
        }
    }
    return folders;
}

DownloadPlan PlanFileDownload(const std::vector<QString>& pcPaths, const QString& target) {
    DownloadPlan plan;
    plan.folders = TargetPathFolders(target);
    for (const QString& path : pcPaths) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            continue;
        }
        // The recorder takes no empty file: it is left out and named at the end.
        if (info.size() == 0) {
            plan.empty << info.fileName();
            continue;
        }
        // Nor a name its code page cannot hold; the rest goes.
        if (!Storable(info)) {
            plan.unstorable << info.fileName();
            continue;
        }
        const auto size = static_cast<std::uint64_t>(info.size());
        plan.files.push_back(
            {info.filePath(), EnsureTrailingBackslash(target) + info.fileName(), size});
        plan.bytes += size;
        plan.kilobytes += KilobytesTaken(size);
    }
    plan.fits = !OverQueues(plan);
    return plan;
}

DownloadPlan PlanFolderDownload(const std::vector<QString>& pcPaths, const QString& target,
                                const QString& pcFolder) {
    DownloadPlan plan;
    std::vector<QString> folders;
    for (const QString& path : pcPaths) {
        const QFileInfo info(path);
        if (info.isSymLink()) {
            plan.links << info.fileName();
        } else if (info.isDir()) {
            folders.push_back(path);
        }
    }
    if (folders.empty() && plan.links.isEmpty()) {
        return plan;
    }
    // The folders of the device path first, then each folder with everything below it.
    plan.folders = TargetPathFolders(target);
    const QDir shown(pcFolder);
    for (const QString& folder : folders) {
        const QString device = EnsureTrailingBackslash(target) + QFileInfo(folder).fileName();
        plan.folders.push_back(device);
        if (!PlanFolderTree(folder, device, shown, plan)) {
            plan.fits = false;
            break;
        }
    }
    return plan;
}

QString DownloadFolder(const CMainFrame& frame) {
    // Emptied device panes have no current device folder, whatever was shown before.
    const DeviceTreePane* tree = frame.DeviceTree();
    if (tree == nullptr || !tree->Tree()->HasNodes()) {
        return QString();
    }
    return frame.Document().GetDevicePath();
}

bool DownloadDeviceReady(CMainFrame& frame, QWidget* parent, bool resetWhenGone) {
    if (!frame.MayUseDevice()) {
        return false;
    }
    CZLDDoc& doc = frame.Document();
    if (!doc.CheckConnection()) {
        if (resetWhenGone) {
            doc.ResetDevicePanes();
        }
        ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"),
                       NotConnectedText(), BoxIcon::Stop);
        return false;
    }
    if (DownloadFolder(frame).isEmpty()) {
        ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"),
                       Text("LOADSTRING", "IDS_MSG_CONNECT_OK"), BoxIcon::Stop);
        return false;
    }
    frame.m_aFolderQueue.clear();
    frame.m_nFolderIndex = 0;
    frame.ClearTransferQueue();
    return true;
}

void StartFileDownload(CMainFrame& frame, QWidget* parent, const std::vector<QString>& pcPaths) {
    const QString target = DownloadFolder(frame);
    const DownloadPlan plan = PlanFileDownload(pcPaths, target);
    const std::optional<std::uint64_t> free = FreeDeviceKB(frame, target);
    if (!FreeSpaceReadable(free, parent)) {
        return;
    }
    if (frame.DeviceList()->FolderEntryCount() + plan.files.size() > kFilesPerFolder) {
        ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"),
                       Text("LOADSTRING", "IDS_MSG_FILECOUNT_ERROR"), BoxIcon::Stop);
        return;
    }
    // Only a selection with nothing to send at all is refused; what it left out is named.
    if (plan.files.empty()) {
        if (plan.empty.isEmpty() && plan.unstorable.isEmpty()) {
            RefuseSize(parent, "IDS_MSG_DOWNLOAD_0_SIZE");
        } else {
            TellNothingSent(frame, plan);
        }
        return;
    }
    if (plan.kilobytes > *free) {
        RefuseSize(parent, "IDS_MSG_DOWNLOAD_SIZE");
        return;
    }
    // The folders of the target path first, then the files into it.
    QueuePlan(frame, plan);
    StartQueuedDownload(frame, 1, followup::kFileDownload);
}

void StartFolderDownload(CMainFrame& frame, QWidget* parent, const std::vector<QString>& pcPaths,
                         const QString& pcFolder) {
    const QString target = DownloadFolder(frame);
    const DownloadPlan plan = PlanFolderDownload(pcPaths, target, pcFolder);
    if (plan.folders.empty() && plan.links.isEmpty()) {
        return;
    }
    if (!plan.fits) {
        frame.ShowQueueFullMessage();
        return;
    }
    const std::optional<std::uint64_t> free = FreeDeviceKB(frame, target);
    if (!FreeSpaceReadable(free, parent)) {
        return;
    }
    if (plan.kilobytes > *free) {
        RefuseSize(parent, "IDS_MSG_DOWNLOAD_SIZE");
        return;
    }
    QueuePlan(frame, plan);
    StartQueuedDownload(frame, 0, followup::kFolderDownload);
}

}  // namespace kemo::app
