// SPDX-License-Identifier: MIT
// The import of new recordings: on request (Ctrl+I) and when the recorder is plugged in, as a
// batch of the scheduler under the progress window, ended by the desktop's notification.
#include <QDir>

#include "ImportBatch.h"
#include "MainFrame.h"
#include "ZLDDoc.h"
#include "app/desktop/DesktopNotifier.h"
#include "app/import/ImportBar.h"
#include "app/import/PlugInSetting.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"
#include "app/windows/SizeFormat.h"
#include "app/windows/TransferProgressDlg.h"
#include "link/LinkFacade.h"
#include "platform/Clock.h"

namespace kemo::app {
namespace {

// Copies new recordings from the recorder to the PC as one batch, held in m_importBatch and worked
// off in short timer steps. The command, the recorder's arrival and the offer bar each prepare
// that batch while the door is shut to others, and reach StartImport only when it holds something.
// From there ImportNext begins a file, and TickImport moves it on and calls ImportNext again once
// the file is complete. FinishImport or FailImport ends the run; both copy what they still need
// out of the batch, clear it and end the operation before they tell the user.
constexpr std::uint32_t kImportSliceMs = 10;
// Shortest time between two read-outs while a file is running; the end of a file is shown
// regardless.
constexpr std::uint32_t kProgressReadOutMs = 50;

// The window's size rule, for totals past what a 32-bit size holds too.
QString TotalSizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kGb = 1024ull * 1024 * 1024;
    if (bytes <= 0xFFFFFFFFull) {
        return FormatSize(static_cast<std::uint32_t>(bytes));
    }
    // Whole gigabytes, then one decimal cut off, not rounded: 4831838208 bytes are 4608 MB, so 4
    // GB with 512 MB over, and 512 * 10 / 1024 gives "4.5 GB".
    return QStringLiteral("%1.%2 GB")
        .arg(bytes / kGb)
        .arg((bytes / (1024 * 1024)) % 1024 * 10 / 1024);
}

// The folder goes in last, so a path that itself contains "%1" or "%2" stays as it is. An argument
// left out removes its placeholder.
QString WithCount(QString text, int count, const QString& size = {}, const QString& folder = {}) {
    return text.replace(QStringLiteral("%1"), QString::number(count))
        .replace(QStringLiteral("%2"), size)
        .replace(QStringLiteral("%3"), QDir::toNativeSeparators(folder));
}

QString FailureText(const QString& folder) {
    return Text("LOADSTRING", "IDS_MSG_NOTIMPORT")
        .replace(QStringLiteral("%1"), QDir::toNativeSeparators(folder));
}

}  // namespace

// Each way out after a successful preparation either clears the batch or hands it to StartImport.
void CMainFrame::ImportNewRecordings() {
    if (!m_doc.CheckBeforeDeviceCommand(this)) {
        return;
    }
    m_importBar->hide();
    if (!PrepareImport()) {
        return;
    }
    const int count = m_importBatch->Count();
    if (count == 0) {
        ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_IMPORT_RECORDINGS"),
                       Text("LOADSTRING", "IDS_MSG_NO_NEW_RECORDINGS"), BoxIcon::Information);
        m_importBatch->Clear();
        return;
    }
    const QString question = WithCount(
        Text("LOADSTRING", count == 1 ? "IDS_MSG_IMPORT_QUESTION_ONE" : "IDS_MSG_IMPORT_QUESTION"),
        count, TotalSizeText(m_importBatch->TotalBytes()), m_importBatch->Destination());
    if (ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_IMPORT_RECORDINGS"), question,
                       BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes) {
        m_importBatch->Clear();
        return;
    }
    StartImport();
}

void CMainFrame::OnRecorderArrived() {
    const PlugInAction action = ReadPlugInAction();
    if (action == PlugInAction::Nothing || !MayUseDevice() || !m_bConnected) {
        return;
    }
    // Nothing is said when the recorder cannot be read now: the user did not ask for anything.
    LinkStatus prepared = LinkStatus::Busy;
    {
        // The inner block ends the request before anything else happens, so the door is not held
        // by it when StartImport or the bar follows.
        const RequestInFlight inFlight(*this);
        prepared = m_importBatch->Prepare();
    }
    if (prepared != LinkStatus::Ok || m_importBatch->Count() == 0) {
        m_importBatch->Clear();
        return;
    }
    if (action == PlugInAction::ImportAtOnce) {
        StartImport();
        return;
    }
    // The batch stays filled while the bar is up, but its content is not relied on: ImportOffered
    // prepares it anew.
    m_importBar->Offer(m_importBatch->Count(), TotalSizeText(m_importBatch->TotalBytes()));
}

void CMainFrame::OnRecorderLeft() {
    m_importBar->hide();
}

void CMainFrame::ImportOffered() {
    if (!MayUseDevice() || !m_doc.CheckConnection()) {
        return;
    }
    // What was new when the bar came may have come by other ways meanwhile: asked again.
    if (!PrepareImport() || m_importBatch->Count() == 0) {
        m_importBatch->Clear();
        return;
    }
    StartImport();
}

// True also when nothing is new, so callers must check Count() themselves. After false the batch
// is already cleared.
bool CMainFrame::PrepareImport() {
    LinkStatus status = LinkStatus::Busy;
    {
        // The listings are one request of the frame's: the door is shut to others meanwhile.
        const RequestInFlight inFlight(*this);
        status = m_importBatch->Prepare();
    }
    if (status == LinkStatus::Ok) {
        return true;
    }
    const QString problem = m_importBatch->Problem();
    m_importBatch->Clear();
    ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_IMPORTING_HAS_FAILED"),
                   problem.isEmpty() ? FailureText(m_importBatch->Destination()) : problem,
                   BoxIcon::Exclamation);
    return false;
}

void CMainFrame::StartImport() {
    m_importBar->hide();
    ClearTransferQueue();
    m_nTransferTotal = m_importBatch->TotalBytes();
    // Set before ImportNext, which can already end the operation through FinishImport or
    // FailImport if no file gets going.
    m_nPendingOp = pending::kImport;
    // Upload means from the recorder to the PC here, as the paths given to the window in
    // ImportNext show.
    OpenProgressWindow(CTransferProgressDlg::Upload);
    m_nTransferIndex = 0;
    ImportNext(0);
}

void CMainFrame::ImportNext(int index) {
    if (index >= m_importBatch->Count()) {
        FinishImport();
        return;
    }
    const LinkStatus r = m_importBatch->Begin(index);
    // Only Running counts as begun; any other answer, Ok included, ends the whole batch as failed.
    if (r == LinkStatus::Running) {
        if (m_pProgressDlg) {
            m_pProgressDlg->SetPaths(m_importBatch->DevicePath(index),
                                     m_importBatch->PcFolder(index));
            m_pProgressDlg->SetFileNumber(index + 1, m_importBatch->Count());
        }
        return;
    }
    FailImport();
}

void CMainFrame::TickImport() {
    const std::uint32_t sliceStart = platform::TickCount();
    std::uint64_t moved = 0;
    LinkStatus r = LinkStatus::Running;
    // Runs at least one step per tick and starts no further one after 10 ms. The unsigned
    // difference survives a wrap of the tick count: from 0xFFFFFFFC to 6 it is still 10.
    do {
        std::uint32_t step = 0;
        r = m_importBatch->Continue(step);
        moved += step;
    } while (r == LinkStatus::Running && platform::TickCount() - sliceStart < kImportSliceMs);
    if (m_pProgressDlg) {
        m_pProgressDlg->SetTotal(m_nTransferTotal);
        // Takes only the bytes moved in this tick, not the running sum.
        m_pProgressDlg->AddDone(moved);
        const std::uint32_t now = platform::TickCount();
        if (r != LinkStatus::Running || now - m_progressShownAt >= kProgressReadOutMs) {
            m_progressShownAt = now;
            m_pProgressDlg->UpdateProgress();
        }
    }
    if (r == LinkStatus::Running) {
        return;
    }
    if (r != LinkStatus::Ok) {
        FailImport();
        return;
    }
    // Cancelling and quitting are looked at only after a file has come through whole, so a request
    // made in the middle of a file waits for its end. A failure of that file is handled first, as
    // a failure.
    if ((m_pProgressDlg && m_pProgressDlg->CancelRequested()) || m_bQuitWhenStepEnds) {
        FinishImport();
        return;
    }
    ++m_nTransferIndex;
    ImportNext(m_nTransferIndex);
}

// Serves both the batch that ran to its end and the one stopped after a file; either way the files
// that did arrive are announced.
void CMainFrame::FinishImport() {
    const int imported = m_importBatch->Imported();
    const QString folder = m_importBatch->Destination();
    m_importBatch->Clear();
    EndOperation();
    update();
    // When the program is quitting, neither the notification nor the change of folder follows.
    if (m_bQuitWhenStepEnds) {
        return;
    }
    if (imported > 0) {
        NotifyRecordingsImported(*this, imported, folder);
        ShowUploadedPcFolder(folder);
    }
}

void CMainFrame::FailImport() {
    const int imported = m_importBatch->Imported();
    const QString folder = m_importBatch->Destination();
    const QString problem = m_importBatch->Problem();
    m_importBatch->Clear();
    EndOperation();
    // What came before the failure is in place and in the record: it is told as any import.
    if (imported > 0) {
        NotifyRecordingsImported(*this, imported, folder);
    }
    // The general text comes first and the batch's own reason, if any, as a second paragraph; in
    // PrepareImport the reason replaces the general text.
    QString text = FailureText(folder);
    if (!problem.isEmpty()) {
        text += QStringLiteral("\n\n") + problem;
    }
    ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_IMPORTING_HAS_FAILED"), text,
                   BoxIcon::Exclamation);
}

}  // namespace kemo::app
