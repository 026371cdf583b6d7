// SPDX-License-Identifier: MIT
#pragma once

// The progress window of a batch of downloads or uploads: the file in progress, its two
// paths, a progress bar with a percentage line, and Cancel. It moves no data itself: the main
// frame feeds it byte counts on every tick. Modeless; closing it only asks to cancel: its owner
// (the main frame) destroys it when the batch ends.

#include <QDialog>
#include <QString>

#include <memory>

#include <cstdint>

namespace kemo::app {

class CTransferProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum Direction { Download = 3, Upload = 4, FirmwareUpdate = 9 };

    // cancelEnabled: only a download of several selected PC files may be cancelled.
    CTransferProgressDlg(int direction, bool cancelEnabled, QWidget* parent);
    ~CTransferProgressDlg() override;

    int TransferDirection() const { return m_direction; }
    // Source and destination of the file now in progress (download: PC, device; upload:
    // device, PC).
    void SetPaths(const QString& source, const QString& destination);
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

protected:
    void reject() override;  // Cancel and Escape: record the request, stay open

private:
    void RefreshTexts();

    int m_direction;
    QString m_source;
    QString m_destination;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_latchedTotal = 0;
    std::uint64_t m_shown = 0;
    bool m_cancelRequested = false;
    struct Controls;
    std::unique_ptr<Controls> m_controls;  // pointers to child widgets the dialog owns
};

}  // namespace kemo::app
