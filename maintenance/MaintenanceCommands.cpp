// SPDX-License-Identifier: MIT
#include "MaintenanceCommands.h"

#include <QApplication>
#include <QFileInfo>

#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/RecorderWatcher.h"
#include "app/frame/ZLDDoc.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"

namespace kemo::app {

namespace {

// Runs the recorder's three maintenance commands: formatting the SD card, installing the system
// and updating the firmware. OnCommand maps a command number to one of three functions, and each
// passes its gates in order: the frame allows use of the device, the connection answers, the
// command's own conditions hold, the user says Yes. The first gate that fails ends the command.
// The two formats are started through the frame and may still be running on return, while the
// firmware is sent in one call whose result is shown at once.
const QString kAppTitle = QStringLiteral("KEMO");

// The panes are reset before the box opens, so they no longer stand for a connected recorder while
// the user reads it.
void NotConnected(CZLDDoc& doc) {
    doc.ResetDevicePanes();
    ShowMessageBox(doc.GetMainFrame(), kAppTitle, NotConnectedText(), BoxIcon::Stop);
}

bool TreeIsEmpty(CZLDDoc& doc) {
    // A tree view that does not exist counts as empty, so callers need no null check of their own.
    return doc.GetDeviceTreeView() == nullptr || !doc.GetDeviceTreeView()->Tree()->HasNodes();
}

bool Confirmed(const char* captionKey, const char* textKey) {
    // An answer other than Yes counts as a refusal.
    return ShowMessageBox(nullptr, Text("MESSAGE_CAPTION", captionKey), Text("LOADSTRING", textKey),
                          BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
}

// Whether the SYSTEM folder beside the program fits the queues, asked before the format so that
// a folder too large never leaves the system storage formatted and empty. A missing folder is
// reported after the format, as the installation always has.
bool SystemFolderFits(CMainFrame& frame) {
    const QString system = CZLDDoc::FindFileInFolder(ProgramFolder(), QStringLiteral("SYSTEM"));
    if (system.isEmpty() || !QFileInfo(system).isDir()) {
        return true;
    }
    // The queues are borrowed for a trial run. They are emptied first so that leftovers take no
    // room, and again afterwards whatever the outcome, so that the trial leaves nothing behind to
    // be sent.
    frame.m_aFolderQueue.clear();
    frame.ClearTransferQueue();
    // The installation queues C:\system itself first.
    const bool fits = frame.QueueFolder(QStringLiteral("C:\\system")) &&
                      frame.QueueSystemFolder(system, QStringLiteral("C:\\system\\"));
    frame.m_aFolderQueue.clear();
    frame.ClearTransferQueue();
    return fits;
}

}  // namespace

void InitialiseSdCard(CZLDDoc& doc) {
    CMainFrame* frame = doc.GetMainFrame();
    if (frame == nullptr || !frame->MayUseDevice()) {
        return;
    }
    // The tree is looked at only once the connection has answered. Here an empty tree is reported
    // as no connection; InstallSystem has a message of its own for it.
    if (!doc.CheckConnection() || TreeIsEmpty(doc)) {
        NotConnected(doc);
        return;
    }
    if (!doc.CheckSdCard()) {
        ShowMessageBox(frame, kAppTitle, Text("LOADSTRING", "IDS_MSG_SD_NOT_INSERTED"),
                       BoxIcon::Stop);
        return;
    }
    if (!Confirmed("IDS_SD_MEMORY_FORMAT", "IDS_MSG_SD_INIT")) {
        return;
    }
    const LinkStatus status = frame->StartFormat(1, QStringLiteral("SDCard"));
    // Running means the format has begun and goes on after this function returns, so it is no
    // failure.
    if (status != LinkStatus::Running && status != LinkStatus::Ok) {
        ShowMessageBox(frame, kAppTitle, NotConnectedText(), BoxIcon::Stop);
    }
}

void InstallSystem(CZLDDoc& doc) {
    CMainFrame* frame = doc.GetMainFrame();
    if (frame == nullptr || !frame->MayUseDevice()) {
        return;
    }
    if (!doc.CheckConnection()) {
        NotConnected(doc);
        return;
    }
    if (TreeIsEmpty(doc)) {
        ShowMessageBox(frame, kAppTitle, Text("ETC", "IDS_KEMO_CONNECTION_CHECK"), BoxIcon::Stop);
        return;
    }
    // Tried before the question, so that the user is not asked to confirm an installation that
    // cannot fit.
    if (!SystemFolderFits(*frame)) {
        frame->ShowQueueFullMessage();
        return;
    }
    if (!Confirmed("IDS_FACTORY_DEFAULT", "IDS_MSG_SYSTEM_INIT")) {
        return;
    }
    const LinkStatus status = frame->StartFormat(0, QStringLiteral("System"));
    if (status != LinkStatus::Running && status != LinkStatus::Ok) {
        ShowMessageBox(frame, kAppTitle, Text("ETC", "IDS_ERROR_SYSTEM_INITIALIZE"), BoxIcon::Stop);
    }
}

void UpdateFirmware(CZLDDoc& doc) {
    CMainFrame* frame = doc.GetMainFrame();
    if (frame == nullptr || !frame->MayUseDevice()) {
        return;
    }
    if (!doc.CheckConnection()) {
        doc.ResetDevicePanes();
        ShowMessageBox(frame, kAppTitle, NotConnectedText(), BoxIcon::Stop);
        return;
    }
    if (!Confirmed("IDS_FIRMWARE_UPDATE", "IDS_MSG_WARNING_FIRMUPDATE")) {
        return;
    }
    const QString image =
        ChooseFileToOpen(nullptr, Text("ETC", "IDS_SELECT_A_FIRMWARE_FILE"),
                         QStringLiteral("Program file (*.bin);;All Files (*)"), ProgramFolder());
    // With no file chosen the command ends here and nothing is sent.
    if (image.isEmpty()) {
        return;
    }
    std::uint32_t size = 0;
    // The image goes in one call; the window waits with it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LinkStatus status = frame->Door().SendFirmware(image.toStdString(), size, 0x200000, 0);
    // Override cursors stack, so each set needs its restore. It comes before the result box, which
    // would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    ShowMessageBox(nullptr, Text("MESSAGE_CAPTION", "IDS_FIRMWARE_UPDATE"),
                   Text("LOADSTRING", status == LinkStatus::Ok ? "IDS_MSG_SUCC_FIRMUPDATE"
                                                               : "IDS_MSG_FAIL_FIRMUPDATE"),
                   BoxIcon::None);
}

bool CMaintenanceCommands::OnCommand(int id) {
    switch (id) {
        // True means the number belongs to this target, even when the command stopped at one of
        // its gates.
        case cmd::kInitSdCard:
            InitialiseSdCard(m_doc);
            return true;
        case cmd::kInitSystem:
            InstallSystem(m_doc);
            return true;
        case cmd::kFirmwareUpdate:
            UpdateFirmware(m_doc);
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
