// SPDX-License-Identifier: MIT
#pragma once

// The wait window shown while the scheduler formats, creates folders or deletes: an
// animation, the kind of work, the item in progress and a wait-a-moment line. Modeless; the
// work cannot be interrupted, so the user cannot close it: its owner (the main frame) destroys
// it when the work is done.

#include <QDialog>
#include <QString>

#include <memory>

namespace kemo::app {

class CWaitWnd : public QDialog {
    Q_OBJECT
public:
    enum Kind { Format = 0, CreateFolders = 1, Delete = 6 };

    CWaitWnd(int kind, QWidget* parent);
    ~CWaitWnd() override;

    int WaitKind() const { return m_kind; }
    void SetItemPath(const QString& path);
    // One frame on; called on every scheduler tick.
    void StepAnimation();

    // What the window shows, for tests and accessibility.
    QString TitleLine() const;
    QString ItemLine() const;  // the item path as shown (shortened to 36 bytes)
    QString WaitLine() const;
    QString OriginalLabel() const;  // the two path-label controls, emptied for every kind
    QString TargetLabel() const;
    int FrameIndex() const { return m_frameIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reject() override;  // Escape: the window stays until the work is done
    void LayOut();

    int m_kind;
    QString m_itemPath;
    int m_frameIndex = 0;
    int m_shownFrame = 0;  // the frame the last step drew
    static constexpr int kFrameCount = 8;
    struct Controls;
    std::unique_ptr<Controls> m_controls;  // the picture strip and the child widgets' pointers
};

}  // namespace kemo::app
