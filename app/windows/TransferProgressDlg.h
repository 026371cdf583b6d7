// SPDX-License-Identifier: MIT
#pragma once

// The progress window of a batch of downloads or uploads: the file in progress, its two
// paths, a progress bar with a percentage line, a read-out of the file's number in the batch,
// the bytes moved of the total, the speed over the last seconds and the time left, and Cancel.
// It moves no data itself: the main frame feeds it byte counts on every tick, and the speed is
// measured on the platform's tick count. Modeless; closing it only asks to cancel: its owner
// (the main frame) destroys it when the batch ends.

#include <QDialog>
#include <QString>

#include <memory>

#include <cstdint>

#include "link/TransferRate.h"

namespace kemo::app {

class CTransferProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum Direction { Download = 3, Upload = 4, FirmwareUpdate = 9 };

    // cancelEnabled: whether the batch may be stopped after its file in progress.
    CTransferProgressDlg(int direction, bool cancelEnabled, QWidget* parent);
    ~CTransferProgressDlg() override;

    int TransferDirection() const { return m_direction; }
    // Source and destination of the file now in progress (download: PC, device; upload:
    // device, PC).
    void SetPaths(const QString& source, const QString& destination);
    // The file now in progress is number `number` (from 1) of `count`.
    void SetFileNumber(int number, int count);
    // The size of the file now in progress, which begins at the bytes done so far.
    void SetFileSize(std::uint64_t size);
    // The batch is to stop after the file in progress: for Cancel, or for the program to quit
    // (`quitting`). The window says so at once, and how long the file still takes.
    void RequestStop(bool quitting);
    void SetTotal(std::uint64_t total) { m_total = total; }
    void AddDone(std::uint64_t bytes) { m_done += bytes; }
    // Recomputes and shows the percentage after a step.
    void UpdateProgress();
    bool CancelRequested() const { return m_cancelRequested; }

    // What the window shows, for tests.
    QString PercentLine() const;
    int ProgressValue() const;  // 0..1000
    QString FirstRowLabel() const;
    QString SecondRowLabel() const;
    QString FirstRowPath() const;  // shortened to 45 bytes
    QString SecondRowPath() const;
    bool CancelEnabled() const;
    QString FileLine() const;      // "File 2 of 5"
    QString BytesLine() const;     // "1.2 MB of 4.0 MB"
    QString SpeedLine() const;     // "512 KB/s"; empty until a speed is known
    QString TimeLeftLine() const;  // "0:07 left"; empty until a speed is known
    QString CancelNote() const;    // what Cancel has done; empty until it is pressed
    QString CancelText() const;    // the Cancel button's caption

protected:
    void reject() override;  // Cancel and Escape: record the request, stay open

private:
    void RefreshTexts();
    void RefreshReadOut();
    void RefreshStopNote();

    int m_direction;
    QString m_source;
    QString m_destination;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_latchedTotal = 0;
    std::uint64_t m_shown = 0;
    bool m_cancelRequested = false;
    bool m_stopRequested = false;  // by Cancel or by a quit
    bool m_quitting = false;
    std::uint64_t m_fileStart = 0;  // bytes done when the file in progress began
    std::uint64_t m_fileSize = 0;
    int m_fileNumber = 0;
    int m_fileCount = 0;
    TransferRate m_rate;
    struct Controls;
    std::unique_ptr<Controls> m_controls;  // pointers to child widgets the dialog owns
};

}  // namespace kemo::app
