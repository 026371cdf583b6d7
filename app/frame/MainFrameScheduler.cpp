// SPDX-License-Identifier: MIT
// The scheduler: long device operations as chains of timer steps, one protocol step a tick.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidgetItem>

#include "MainFrame.h"
#include "RecorderWatcher.h"
#include "ZLDDoc.h"
#include "app/desktop/DesktopNotifier.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/DeviceNameText.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"
#include "app/windows/TransferProgressDlg.h"
#include "app/windows/WaitWnd.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListingFormat.h"
#include "platform/Clock.h"

namespace kemo::app {

namespace {

using pending::kDelete;
using pending::kDownload;
using pending::kFolders;
using pending::kFormat;
using pending::kImport;
using pending::kRename;
using pending::kUpload;

// A transfer tick moves chunks back to back for about this long, then lets the event loop
// run; the loop calls it again at once, so the link sets the pace and input still gets in.
constexpr std::uint32_t kTransferSliceMs = 10;
constexpr int kTransferTimerMs = 0;
constexpr std::uint32_t kProgressReadOutMs = 50;

// What follows a folder queue: files to transfer (a download, a folder download, a system
// installation), or only the folders themselves (a new folder, a format's default folders).
bool TransfersFollow(int followUp) {
    return followUp != followup::kListNewFolder && followUp != followup::kTreeNewFolder &&
           followUp != followup::kSdCardFolders;
}

// The folder that received the batch's last file, or empty when nothing was queued.
QString LastTargetFolder(const CMainFrame& frame) {
    const bool upload = frame.m_nPendingOp == kUpload;
    const auto& targets = upload ? frame.m_aTransferPcPath : frame.m_aTransferDevicePath;
    if (targets.empty()) {
        return QString();
    }
    const auto last =
        std::min<std::size_t>(static_cast<std::size_t>(frame.m_nTransferIndex), targets.size() - 1);
    return ParentFolder(targets[last]);
}

// The desktop hears of a batch that ended while the user was elsewhere, with the folder that
// received its last file.
void NotifyTransferEnd(CMainFrame& frame, const CMainFrame::FinishedBatch& batch, BatchEnd end) {
    if (!batch.targetFolder.isEmpty()) {
        NotifyBatchEnded(frame, batch.upload, end, batch.files, batch.targetFolder);
    }
}

}  // namespace

// ---- queues -----------------------------------------------------------------------------------

bool CMainFrame::QueueFolder(const QString& devicePath) {
    if (FolderCount() >= kQueueCapacity) {
        return false;
    }
    m_aFolderQueue.push_back(devicePath);
    return true;
}

bool CMainFrame::QueueTransfer(const QString& pcPath, const QString& devicePath,
                               std::uint64_t size) {
    if (TransferCount() >= kQueueCapacity) {
        return false;
    }
    m_aTransferPcPath.push_back(pcPath);
    m_aTransferDevicePath.push_back(devicePath);
    m_nTransferTotal += size;
    return true;
}

bool CMainFrame::QueueDelete(const QString& devicePath, bool isFolder) {
    if (DeleteCount() >= kQueueCapacity) {
        return false;
    }
    m_aDeletePath.push_back(devicePath);
    m_abDeleteIsFolder.push_back(isFolder ? 1 : 0);
    return true;
}

void CMainFrame::ClearTransferQueue() {
    m_aTransferPcPath.clear();
    m_aTransferDevicePath.clear();
    m_nTransferIndex = 0;
    m_nTransferTotal = 0;
    m_strBatchNote.clear();
}

void CMainFrame::ShowQueueFullMessage() {
    ShowMessage("IDS_FILE_NUMBER_ERROR", "IDS_MSG_TOO_MANY_ITEMS", BoxIcon::Stop);
}

void CMainFrame::AddToBatchNote(const char* textKey, const QStringList& names) {
    if (names.isEmpty()) {
        return;
    }
    if (!m_strBatchNote.isEmpty()) {
        m_strBatchNote += QStringLiteral("\n\n");
    }
    m_strBatchNote +=
        Text("LOADSTRING", textKey) + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
}

void CMainFrame::ShowBatchNote(const QString& note) {
    if (!note.isEmpty()) {
        ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_NOT_SENT"), note, BoxIcon::Information);
    }
}

// ---- windows and timer ------------------------------------------------------------------------

void CMainFrame::SetIdle(bool idle) {
    m_bIdle = idle ? 1 : 0;
    if (idle) {
        unsetCursor();
    } else {
        setCursor(Qt::BusyCursor);
    }
    m_router.UpdateAll();
}

void CMainFrame::StartTimer(int periodMs) {
    m_timer->start(periodMs);
}

void CMainFrame::StopTimer() {
    m_timer->stop();
}

bool CMainFrame::TimerActive() const {
    return m_timer->isActive();
}

int CMainFrame::TimerInterval() const {
    return m_timer->interval();
}

void CMainFrame::ShowWaitWindow(int kind) {
    SetIdle(false);
    StartTimer(100);
    m_pWaitWnd = new CWaitWnd(kind, this);
    m_pWaitWnd->show();
    m_pWaitWnd->repaint();
}

void CMainFrame::CloseWaitWindow() {
    if (m_pWaitWnd) {
        StopTimer();
        delete m_pWaitWnd.data();
        if (m_nPendingOp == kDelete) {
            m_aDeletePath.clear();
            m_abDeleteIsFolder.clear();
            m_nDeleteIndex = 0;
        }
    }
    SetIdle(true);
    activateWindow();
}

void CMainFrame::OpenProgressWindow(int direction) {
    SetIdle(false);
    StartTimer(kTransferTimerMs);
    // Every batch may be stopped; it then ends after the file in progress.
    m_pProgressDlg = new CTransferProgressDlg(direction, true, this);
    m_pProgressDlg->show();
    // The first step shows at once: it latches the batch's size.
    m_progressShownAt = platform::TickCount() - kProgressReadOutMs;
}

void CMainFrame::CloseProgressWindow() {
    if (m_pProgressDlg) {
        StopTimer();
        delete m_pProgressDlg.data();
    }
    SetIdle(true);
    activateWindow();
}

void CMainFrame::EndOperation() {
    StopTimer();
    delete m_pWaitWnd.data();
    delete m_pProgressDlg.data();
    m_aFolderQueue.clear();
    m_nFolderIndex = 0;
    ClearTransferQueue();
    m_aDeletePath.clear();
    m_abDeleteIsFolder.clear();
    m_nDeleteIndex = 0;
    m_nPendingOp = kNoOperation;
    // An installation that failed or was cancelled has no end left to wait for.
    m_bQuitAfterInstall = false;
    m_bUploadOutOfSight = false;
    SetIdle(true);
    activateWindow();
    emit OperationEnded();
}

bool CMainFrame::QuitAtStepEnd() {
    if (!m_bQuitWhenStepEnds) {
        return false;
    }
    EndOperation();
    return true;
}

bool CMainFrame::InstallingSystem() const {
    if (!OperationRunning()) {
        return false;
    }
    if (m_nPendingOp == kFormat) {
        return m_nFormatTarget == 0 && m_bContinueAfterFormat == 1;
    }
    return (m_nPendingOp == kFolders || m_nPendingOp == kDownload) &&
           m_nFollowUp == followup::kSystemInstall;
}

void CMainFrame::OnTimerTick() {
    const CDeviceDoor::OwnStep step(m_door);
    const bool wasRunning = OperationRunning();
    switch (m_nPendingOp) {
        case kFormat:
            TickFormat();
            break;
        case kFolders:
            TickFolder();
            break;
        case kDownload:
        case kUpload:
            TickTransfer();
            break;
        case kRename:
            TickRename();
            break;
        case kDelete:
            TickDelete();
            break;
        case kImport:
            TickImport();
            break;
        default:
            StopTimer();
            break;
    }
    if (m_bQuitWhenStepEnds && !OperationRunning()) {
        close();
        return;
    }
    if (wasRunning && !OperationRunning()) {
        ShowTreeFolder();
    }
}

void CMainFrame::ShowTreeFolder() {
    const QString folder = CurrentDeviceFolder();
    if (folder.isEmpty() || !MayUseDevice() ||
        folder.compare(m_doc.GetDevicePath(), Qt::CaseInsensitive) == 0) {
        return;
    }
    m_deviceTree->Tree()->ListCurrentNode();
}

// ---- format -----------------------------------------------------------------------------------

LinkStatus CMainFrame::StartFormat(int target, const QString& label) {
    const CDeviceDoor::OwnStep step(m_door);
    const auto wire = ToDeviceText(label.toStdString());
    const LinkStatus r =
        wire ? LinkFormat(target == 1 ? DeviceArea::SdCard : DeviceArea::System, 0, *wire)
             : LinkStatus::SendFailed;
    if (r == LinkStatus::Running) {
        m_nPendingOp = kFormat;
        m_bContinueAfterFormat = 1;
        m_nFormatTarget = target;
        ShowWaitWindow(kFormat);
    }
    return r;
}

void CMainFrame::TickFormat() {
    const LinkStatus r = LinkPoll();
    if (m_pWaitWnd) {
        m_pWaitWnd->StepAnimation();
    }
    if (r == LinkStatus::Running) {
        return;
    }
    const bool quitAfterInstall = m_bQuitAfterInstall;
    EndOperation();
    if (r != LinkStatus::Ok) {
        ShowMessage("IDS_FORMATTING_HAS_FAILED", "IDS_MSG_NOTFORMAT", BoxIcon::Stop);
        return;
    }
    repaint();
    // What follows a format is part of it: an SD card's default folders, an installation's
    // system files. A quit asked meanwhile waits for them.
    if (m_bContinueAfterFormat == 1) {
        m_bQuitAfterInstall = quitAfterInstall;
        PostFormat(m_nFormatTarget);
        if (!OperationRunning()) {
            m_bQuitAfterInstall = false;  // no system files to put in: the box said why
        }
    }
}

void CMainFrame::PostFormat(int target) {
    const CDeviceDoor::OwnStep step(m_door);
    m_aFolderQueue.clear();
    m_nFolderIndex = 0;
    if (target == 1) {
        for (const char* folder : {"D:\\MP3\\", "D:\\VIDEO\\", "D:\\VOICE\\"}) {
            QueueFolder(QLatin1String(folder));
        }
        StartOperation(1, kFolders, followup::kSdCardFolders);
        return;
    }
    // The SYSTEM folder beside the program, in any letter case.
    const QString folder = ProgramFolder();
    const QString system = CZLDDoc::FindFileInFolder(folder, QStringLiteral("SYSTEM"));
    if (system.isEmpty() || !QFileInfo(system).isDir()) {
        ShowMessageBox(this, QStringLiteral("KEMO"),
                       folder + Text("LOADSTRING", "IDS_MSG_NO_SYSTEMFOLDER"), BoxIcon::Stop);
        return;
    }
    ClearTransferQueue();
    // The format left the system storage empty: the target folder itself comes first, or
    // nothing could be put into it.
    QueueFolder(QStringLiteral("C:\\system"));
    if (!QueueSystemFolder(system, QStringLiteral("C:\\system\\"))) {
        m_aFolderQueue.clear();
        ShowQueueFullMessage();
        return;
    }
    StartOperation(1, kFolders, followup::kSystemInstall);
}

bool CMainFrame::QueueSystemFolder(const QString& pcFolder, const QString& deviceFolder) {
    std::vector<QString> folders;
    std::vector<std::pair<QString, QString>> files;
    std::uint64_t total = 0;
    const QString base = EnsureTrailingBackslash(deviceFolder);
    // Depth first, in name order, so every folder is queued before the files that go into it.
    std::function<bool(const QString&, const QString&)> walk = [&](const QString& pc,
                                                                   const QString& device) {
        const QFileInfoList entries = QDir(pc).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::DirsFirst);
        for (const QFileInfo& entry : entries) {
            const QString target = device + entry.fileName();
            if (entry.isDir()) {
                folders.push_back(target);
                if (!walk(entry.filePath(), target + QLatin1Char('\\'))) {
                    return false;
                }
            } else {
                files.emplace_back(entry.filePath(), target);
                total += static_cast<std::uint64_t>(entry.size());
            }
            if (FolderCount() + static_cast<int>(folders.size()) > kQueueCapacity ||
                TransferCount() + static_cast<int>(files.size()) > kQueueCapacity) {
                return false;
            }
        }
        return true;
    };
    if (!walk(pcFolder, base)) {
        return false;
    }
    for (const QString& folder : folders) {
        QueueFolder(folder);
    }
    for (const auto& [pc, device] : files) {
        m_aTransferPcPath.push_back(pc);
        m_aTransferDevicePath.push_back(device);
    }
    m_nTransferTotal += total;
    return true;
}

// ---- folder queue -------------------------------------------------------------------------------

void CMainFrame::StartOperation(int redraw, int pendingState, int followUp) {
    const CDeviceDoor::OwnStep step(m_door);
    m_nFollowUp = followUp;
    m_nPendingOp = pendingState;
    // A transfer into folders that need not be made goes straight to its progress window; a
    // wait window opened and closed at once would only cost two repaints of the whole frame.
    if (pendingState == kFolders && TransfersFollow(followUp) && m_nFolderIndex >= FolderCount()) {
        m_aFolderQueue.clear();
        m_nFolderIndex = 0;
        FolderQueueDone(QString());
        return;
    }
    if (redraw > 0) {
        repaint();
    }
    ShowWaitWindow(pendingState);
    RunFolderQueue(m_nFolderIndex);
}

void CMainFrame::RunFolderQueue(int index) {
    const CDeviceDoor::OwnStep step(m_door);
    if (m_nPendingOp != kFolders) {
        return;
    }
    if (index < FolderCount()) {
        const QString folder = m_aFolderQueue[static_cast<std::size_t>(index)];
        const auto wire = ToDeviceText(folder.toStdString());
        const LinkStatus r = wire ? LinkMakeFolder(*wire) : LinkStatus::SendFailed;
        if (r == LinkStatus::Running) {
            if (m_pWaitWnd) {
                m_pWaitWnd->SetItemPath(folder);
                m_pWaitWnd->repaint();
            }
            return;
        }
        // The files meant for these folders go nowhere now: the whole batch ends, then one box.
        EndOperation();
        if (!wire) {
            ShowNameNotSendable(folder);
        } else {
            ShowStepFailure("IDS_CREATING_A_NEW_FOLDER_HAS_FAIL", "IDS_MSG_NOTNEWFOLDER",
                            BoxIcon::Information, QStringList());
        }
        return;
    }
    const QString last =
        m_aFolderQueue.empty() ? QString() : StoredDevicePath(m_aFolderQueue.back());
    CloseWaitWindow();
    m_aFolderQueue.clear();
    m_nFolderIndex = 0;
    update();
    FolderQueueDone(last);
}

void CMainFrame::TickFolder() {
    const LinkStatus r = LinkPoll();
    if (m_pWaitWnd) {
        m_pWaitWnd->StepAnimation();
    }
    if (r == LinkStatus::Running) {
        return;
    }
    // A folder the device refuses is skipped; the rest are still made. A format's folders are
    // all made before a quit.
    if (m_nFollowUp != followup::kSdCardFolders && QuitAtStepEnd()) {
        return;
    }
    if (r == LinkStatus::Ok &&
        (m_nFollowUp == followup::kFileDownload || m_nFollowUp == followup::kFolderDownload) &&
        m_nFolderIndex < FolderCount()) {
        // The node carries the name the recorder made, cut as it cuts names.
        const QString made =
            StoredDevicePath(m_aFolderQueue[static_cast<std::size_t>(m_nFolderIndex)]);
        DeviceFolderTree* tree = m_deviceTree->Tree();
        QTreeWidgetItem* node = tree->FindNodeByPath(made);
        if (node == nullptr) {
            node = tree->AddFolderNode(made);
        }
        if (node != nullptr) {
            tree->ScrollToNode(node);
        }
    }
    ++m_nFolderIndex;
    RunFolderQueue(m_nFolderIndex);
}

void CMainFrame::FolderQueueDone(const QString& last) {
    DeviceFolderTree* tree = m_deviceTree->Tree();
    if (!TransfersFollow(m_nFollowUp)) {
        EndOperation();  // what follows reads the recorder as any idle step would
    }
    switch (m_nFollowUp) {
        case followup::kListNewFolder:
            m_deviceList->NewFolderStep(last);
            m_deviceList->UpdateStatusStrip();
            tree->ShowStorageInfo(last.left(1));
            break;
        case followup::kTreeNewFolder: {
            const QString parent = ParentFolder(last);
            ListDeviceFolder(parent);
            if (QTreeWidgetItem* parentNode = tree->FindNodeByPath(parent)) {
                tree->SelectNode(parentNode);
            }
            // Selecting lists, and a listing may find the recorder gone and empty the tree: the
            // parent is found again by its path.
            if (QTreeWidgetItem* parentNode = tree->FindNodeByPath(parent)) {
                // Opening a closed parent re-reads its children, the new folder among them, and
                // replaces the nodes it had: the new node is added only when none was read.
                parentNode->setExpanded(true);
                QTreeWidgetItem* node = tree->FindNodeByPath(last);
                if (node == nullptr) {
                    node = tree->InsertNode(LastPathComponent(last), parentNode, 2, 3);
                }
                tree->BeginLabelEdit(node);
            }
            tree->Repaint();
            tree->ShowStorageInfo(last.left(1));
            break;
        }
        case followup::kSdCardFolders: {
            if (m_bQuitWhenStepEnds) {
                break;  // the window closes now: nothing to show the card in
            }
            tree->Empty();
            m_deviceList->DeleteAllItems();
            m_deviceTree->RunFirstUpdate();
            if (QTreeWidgetItem* sd = tree->FindNodeByPath(QStringLiteral("D:\\"))) {
                tree->SelectNode(sd);
            }
            ShowMessage("IDS_SD_MEMORY_FORMAT", "IDS_MSG_FORMATSUCCESS", BoxIcon::Information);
            repaint();
            break;
        }
        default:
            // Files of the same names were asked about before the batch began.
            m_nPendingOp = kDownload;
            OpenProgressWindow(kDownload);
            TransferNext(m_nTransferIndex);
            break;
    }
}

// ---- transfers ----------------------------------------------------------------------------------

void CMainFrame::TransferNext(int index) {
    const CDeviceDoor::OwnStep step(m_door);
    if (index >= TransferCount()) {
        FinishBatch(false);
        return;
    }
    const QString pc = m_aTransferPcPath[static_cast<std::size_t>(index)];
    const QString device = m_aTransferDevicePath[static_cast<std::size_t>(index)];
    const auto wire = ToDeviceText(device.toStdString());
    const bool download = m_nPendingOp == kDownload;
    // An upload is written beside the PC file and replaces it only once complete and verified.
    LinkStatus r = LinkStatus::SendFailed;
    if (wire) {
        r = download ? LinkBeginDownload(pc.toStdString(), *wire)
                     : LinkBeginUpload(pc.toStdString(), *wire);
    }
    if (r == LinkStatus::Running) {
        if (m_pProgressDlg) {
            // Where the file begins in the batch's bytes, known at once: a stop says how long
            // the rest of it takes.
            m_pProgressDlg->SetFileSize(download ? static_cast<std::uint64_t>(QFileInfo(pc).size())
                                                 : LinkUploadSize());
        }
        // Naming every file of a batch of short recordings would repaint the window for each.
        m_bProgressFileStale = true;
        if (ProgressReadOutDue()) {
            ShowProgressFile();
        }
        return;
    }
    const QStringList arrived = ArrivedFiles();
    EndOperation();
    if (!wire) {
        ShowNameNotSendable(device);
    } else if (download) {
        ShowStepFailure("IDS_DOWNLOAD_A_FILE_HAS_FAILED", "IDS_MSG_NOTFILEDOWNLOAD", BoxIcon::Stop,
                        arrived);
    } else {
        ShowStepFailure("IDS_UPLOADING_HAS_FAILED", "IDS_MSG_NOTFILEUPLOAD", BoxIcon::Exclamation,
                        arrived);
    }
}

void CMainFrame::FinishBatch(bool cancelled) {
    FinishedBatch end;
    end.upload = m_nPendingOp == kUpload;
    end.followUp = m_nFollowUp;
    const bool shown = !(end.upload && m_bUploadOutOfSight);
    end.pcFolder = end.upload && shown ? UploadedPcFolder() : QString();
    end.targetFolder = shown ? LastTargetFolder(*this) : QString();
    // A stop comes after the file in progress has arrived.
    end.files = std::min(m_nTransferIndex + (cancelled ? 1 : 0), TransferCount());
    end.note = m_strBatchNote;
    // The installation's last file is in: the quit asked meanwhile comes now, with no word of
    // the success in between.
    if (m_bQuitAfterInstall && !cancelled) {
        m_bQuitWhenStepEnds = true;
    }
    EndOperation();
    update();
    if (m_bQuitWhenStepEnds) {
        return;
    }
    if (cancelled) {
        TransferCancelled(end);
    } else {
        TransferBatchDone(end);
    }
}

bool CMainFrame::ProgressReadOutDue() const {
    return platform::TickCount() - m_progressShownAt >= kProgressReadOutMs;
}

void CMainFrame::ShowProgressFile() {
    m_bProgressFileStale = false;
    if (!m_pProgressDlg || m_nTransferIndex >= TransferCount()) {
        return;
    }
    const auto index = static_cast<std::size_t>(m_nTransferIndex);
    const QString& pc = m_aTransferPcPath[index];
    const QString& device = m_aTransferDevicePath[index];
    if (m_nPendingOp == kDownload) {
        m_pProgressDlg->SetPaths(pc, device);
    } else {
        m_pProgressDlg->SetPaths(device, pc);
    }
    m_pProgressDlg->SetFileNumber(m_nTransferIndex + 1, TransferCount());
}

void CMainFrame::TickTransfer() {
    const bool download = m_nPendingOp == kDownload;
    const std::uint32_t sliceStart = platform::TickCount();
    std::uint64_t moved = 0;
    LinkStatus r = LinkStatus::Running;
    do {
        std::uint32_t step = 0;
        r = download ? LinkContinueDownload(step) : LinkContinueUpload(step);
        moved += step;
    } while (r == LinkStatus::Running && platform::TickCount() - sliceStart < kTransferSliceMs);
    if (m_pProgressDlg) {
        m_pProgressDlg->SetTotal(m_nTransferTotal);
        m_pProgressDlg->AddDone(moved);
        // The read-out changes at a pace the eye can follow, not at every slice or file: each
        // change repaints the window, which on a fast port would take a good share of the time.
        if (ProgressReadOutDue()) {
            m_progressShownAt = platform::TickCount();
            if (m_bProgressFileStale) {
                ShowProgressFile();
            }
            m_pProgressDlg->UpdateProgress();
        }
    }
    if (r == LinkStatus::Running) {
        return;
    }
    if (r == LinkStatus::Ok) {
        if ((m_pProgressDlg && m_pProgressDlg->CancelRequested()) || m_bQuitWhenStepEnds) {
            FinishBatch(true);
            return;
        }
        ++m_nTransferIndex;
        TransferNext(m_nTransferIndex);
        return;
    }
    const QStringList arrived = ArrivedFiles();
    EndOperation();
    if (download) {
        ShowStepFailure("IDS_DOWNLoADING_HAS_FAILED", "IDS_MSG_NOTFILEDOWNLOAD", BoxIcon::Stop,
                        arrived);
    } else {
        ShowStepFailure("IDS_UPLOADING_HAS_FAILED", "IDS_MSG_NOTFILEUPLOAD", BoxIcon::Exclamation,
                        arrived);
    }
}

QStringList CMainFrame::ArrivedFiles() const {
    const auto& targets = m_nPendingOp == kUpload ? m_aTransferPcPath : m_aTransferDevicePath;
    QStringList arrived;
    for (int i = 0; i < std::min(m_nTransferIndex, TransferCount()); ++i) {
        arrived << targets[static_cast<std::size_t>(i)];
    }
    return arrived;
}

void CMainFrame::ShowStepFailure(const char* captionKey, const char* textKey, BoxIcon icon,
                                 const QStringList& arrived) {
    // With the cable pulled the step that met it is no cause worth naming. The handshake also
    // shows the connection as it now is.
    const bool gone = !RecorderStillAttached() || !m_doc.CheckConnection();
    QString text = Text("LOADSTRING", gone ? "IDS_MSG_RECORDER_PULLED" : textKey);
    if (!arrived.isEmpty()) {
        text += QStringLiteral("\n\n") + Text("LOADSTRING", "IDS_MSG_ARRIVED_BEFORE") +
                QLatin1Char('\n') + arrived.join(QLatin1Char('\n'));
    }
    ShowMessageBox(this, Text("MESSAGE_CAPTION", gone ? "IDS_COMMNICATION_ERROR" : captionKey),
                   text, gone ? BoxIcon::Stop : icon);
}

QString CMainFrame::UploadedPcFolder() const {
    if (m_aTransferPcPath.empty()) {
        return QString();
    }
    const std::size_t index =
        static_cast<std::size_t>(std::clamp(m_nTransferIndex, 0, TransferCount() - 1));
    return ParentFolder(m_aTransferPcPath[index]);
}

void CMainFrame::ShowUploadedPcFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return;
    }
    // Selecting the folder in the tree reads it; one already selected is read again here.
    if (!m_pcTree->RevealFolder(folder)) {
        m_doc.ReadPcFolder(folder);
    }
}

QString CMainFrame::CurrentDeviceFolder() const {
    const DeviceFolderTree* tree = m_deviceTree->Tree();
    return tree->GetNodePath(tree->CurrentNode());
}

void CMainFrame::TransferBatchDone(const FinishedBatch& end) {
    NotifyTransferEnd(*this, end, BatchEnd::Finished);
    DeviceFolderTree* tree = m_deviceTree->Tree();
    if (end.upload) {
        ShowUploadedPcFolder(end.pcFolder);
        ShowBatchNote(end.note);
        return;
    }
    if (end.followUp == followup::kFileDownload || end.followUp == followup::kFolderDownload) {
        // Without a current node there is no folder the user looks at: nothing is listed.
        const QString folder = CurrentDeviceFolder();
        if (!folder.isEmpty()) {
            ListDeviceFolder(folder);
        }
        m_deviceList->UpdateStatusStrip();
        tree->Repaint();
        ShowMadeSubfolders(end);
        // The files now take room: the state window shows the area as it is after them.
        if (!folder.isEmpty()) {
            tree->ShowStorageInfo(folder.left(1));
        }
        ShowBatchNote(end.note);
    } else if (end.followUp == followup::kSystemInstall) {
        tree->Empty();
        m_deviceList->DeleteAllItems();
        m_deviceTree->RunFirstUpdate();
        m_deviceList->ShowDeviceEntries();
        ShowMessage("IDS_FACTORY_DEFAULT", "IDS_MSG_SYSTEMINIT_SUCCESS", BoxIcon::Information);
    }
}

void CMainFrame::ShowMadeSubfolders(const FinishedBatch& end) {
    // The folders a folder download made were shown as it went, but the channel was the
    // batch's: the folder looked at is read again now, so that the tree shows what it holds.
    if (end.followUp != followup::kFolderDownload) {
        return;
    }
    DeviceFolderTree* tree = m_deviceTree->Tree();
    if (QTreeWidgetItem* node = tree->CurrentNode()) {
        if (node->isExpanded()) {
            tree->ReadChildren(node);
        } else {
            node->setExpanded(true);  // opening reads it
        }
    }
}

void CMainFrame::TransferCancelled(const FinishedBatch& end) {
    NotifyTransferEnd(*this, end, BatchEnd::Stopped);
    DeviceFolderTree* tree = m_deviceTree->Tree();
    if (end.upload) {
        ShowUploadedPcFolder(end.pcFolder);
        return;
    }
    if (end.followUp == followup::kFileDownload || end.followUp == followup::kFolderDownload) {
        const QString folder = CurrentDeviceFolder();
        if (folder.isEmpty()) {
            return;
        }
        ListDeviceFolder(folder);
        if (QTreeWidgetItem* node = tree->FindNodeByPath(folder)) {
            tree->MakeCurrent(node);
        }
        m_deviceList->UpdateStatusStrip();
        ShowMadeSubfolders(end);
        tree->ShowStorageInfo(folder.left(1));
    } else if (end.followUp == followup::kSystemInstall) {
        // A stopped installation leaves part of the system files: the tree shows what is there.
        tree->Empty();
        m_deviceList->DeleteAllItems();
        m_deviceTree->RunFirstUpdate();
        m_deviceList->ShowDeviceEntries();
    }
}

// ---- rename -------------------------------------------------------------------------------------

bool CMainFrame::StartRename(const QString& oldPath, const QString& newName, int origin) {
    const CDeviceDoor::OwnStep step(m_door);
    const auto oldWire = ToDeviceText(oldPath.toStdString());
    const auto newWire = ToDeviceText(newName.toStdString());
    if (!oldWire || !newWire) {
        ShowNameNotSendable(oldWire ? newName : oldPath);
        return false;
    }
    const LinkStatus r = LinkRename(*oldWire, *newWire);
    if (r != LinkStatus::Running) {
        StopTimer();
        ShowMessage("IDS_SD_MEMORY_CARD_INSERT", "IDS_MSG_NOTRENAME", BoxIcon::Exclamation);
        return false;
    }
    m_strRenameFolderShown = CurrentDeviceFolder();
    StartTimer(20);
    m_strRenameOldPath = oldPath;
    // The list keeps the new full path, the tree the new name.
    m_strRenameNewName = origin == origin::kFileList
                             ? EnsureTrailingBackslash(ParentFolder(oldPath)) + newName
                             : newName;
    m_nRenameOrigin = origin;
    m_nPendingOp = kRename;
    m_router.UpdateAll();
    return true;
}

void CMainFrame::TickRename() {
    const LinkStatus r = LinkPoll();
    if (r == LinkStatus::Running) {
        return;
    }
    EndOperation();
    if (r != LinkStatus::Ok) {
        ShowMessage("IDS_SD_MEMORY_CARD_INSERT", "IDS_MSG_NOTRENAME", BoxIcon::Exclamation);
        return;
    }
    const QString folder = ParentFolder(m_strRenameOldPath);
    // The name the recorder gave it, cut as it cuts names, which the next listing reads.
    const QString newPath =
        StoredDevicePath(m_nRenameOrigin == origin::kFileList
                             ? m_strRenameNewName
                             : EnsureTrailingBackslash(folder) + m_strRenameNewName);
    m_deviceTree->Tree()->RenameFolderNode(m_strRenameOldPath, newPath);
    // A node selected while the rename ran (the click that ended the edit) is what the user
    // looks at now: its folder is listed rather than the renamed one's.
    const QString current = CurrentDeviceFolder();
    const bool moved =
        !current.isEmpty() && current != m_strRenameFolderShown && current != newPath;
    ListDeviceFolder(moved ? current : folder);
    // As in a file manager, the renamed entry stays the one selected.
    if (m_nRenameOrigin == origin::kFileList && !moved) {
        m_deviceList->SelectEntry(newPath);
    }
}

// ---- delete -------------------------------------------------------------------------------------

void CMainFrame::StartDelete(int refresh) {
    m_nDeleteRefresh = refresh;
    m_nPendingOp = kDelete;
    repaint();
    ShowWaitWindow(kDelete);
    RunDeleteQueue(m_nDeleteIndex);
}

void CMainFrame::StartUpload() {
    m_nPendingOp = kUpload;
    OpenProgressWindow(kUpload);
    TransferNext(m_nTransferIndex);
}

void CMainFrame::RunDeleteQueue(int index) {
    const CDeviceDoor::OwnStep step(m_door);
    if (m_nPendingOp != kDelete) {
        return;
    }
    if (index < DeleteCount()) {
        const QString path = m_aDeletePath[static_cast<std::size_t>(index)];
        const bool folder = m_abDeleteIsFolder[static_cast<std::size_t>(index)] == 1;
        auto wire = ToDeviceText(path.toStdString());
        LinkStatus r = LinkStatus::SendFailed;
        if (wire) {
            r = folder ? LinkDeleteFolder(*wire, true) : LinkDeleteFile(*wire);
        }
        if (r == LinkStatus::Running) {
            if (folder) {
                DeviceFolderTree* tree = m_deviceTree->Tree();
                tree->RemoveNode(tree->FindNodeByPath(path));
            }
            if (m_pWaitWnd) {
                m_pWaitWnd->SetItemPath(path);
                m_pWaitWnd->repaint();
            }
            return;
        }
        EndOperation();
        if (!wire) {
            ShowNameNotSendable(path);
        } else {
            ShowMessage("IDS_DELETE", "IDS_MSG_NOTDELETE", BoxIcon::Stop);
        }
        return;
    }
    EndOperation();
    FinishDelete();
}

void CMainFrame::FinishDelete() {
    DeviceFolderTree* tree = m_deviceTree->Tree();
    // The folder on screen is the tree's: a node chosen while the deletes ran is listed now.
    QString folder = CurrentDeviceFolder();
    if (folder.isEmpty() && m_nDeleteRefresh == origin::kFileList) {
        folder = m_doc.GetDevicePath();
    }
    if (!folder.isEmpty()) {
        ListDeviceFolder(folder);
    }
    m_deviceList->UpdateStatusStrip();
    tree->Repaint();
    tree->ShowStorageInfo(folder.left(1));
}

void CMainFrame::TickDelete() {
    const LinkStatus r = LinkPoll();
    if (m_pWaitWnd) {
        m_pWaitWnd->StepAnimation();
    }
    if (r == LinkStatus::Running) {
        return;
    }
    if (r == LinkStatus::Ok) {
        if (QuitAtStepEnd()) {
            return;
        }
        ++m_nDeleteIndex;
        RunDeleteQueue(m_nDeleteIndex);
        return;
    }
    EndOperation();
    ShowMessage("IDs_DELETING_HAS_FAILED", "IDS_MSG_NOTDELETE", BoxIcon::Stop);
}

// ---- new folder naming --------------------------------------------------------------------------

QString CMainFrame::NextDeviceFolderName(const ListingBuffer& listing, std::uint32_t count) const {
    const QString base = Text("FILE_ETC", "IDS_NEW_FOLDER");
    std::vector<ListingRecord> records;
    ParseListing(std::span<const std::uint8_t>(listing.bytes.data(), listing.length), count,
                 records);
    QString candidate = base;
    int counter = 1;
    for (const ListingRecord& record : records) {
        if (!record.IsFolder() || IsDotEntry(record.name)) {
            continue;
        }
        if (QString::fromStdString(FromDeviceText(record.name)) == candidate) {
            ++counter;
            candidate = base + QStringLiteral("(%1)").arg(counter);
        }
    }
    return candidate;
}

void CMainFrame::QueueNewFolder(const QString& targetFolder, const QString& name) {
    QueueFolder(targetFolder + QLatin1Char('\\') + name);
    StartOperation(0, kFolders, followup::kTreeNewFolder);
}

}  // namespace kemo::app
