// SPDX-License-Identifier: MIT
#pragma once

// Before a batch overwrites a file of the same name: one question for each such file, with
// Replace, Skip, Replace all and Skip all (the rest of the batch without asking) and Cancel (the
// whole batch).

#include <QString>

namespace kemo::app {

class CMainFrame;

class ReplaceQuestion {
public:
    explicit ReplaceQuestion(CMainFrame& frame) : m_frame(frame) {}

    // Whether the existing file `name` may be replaced. False for Skip and for Cancel; after a
    // Cancel every further file is refused without asking.
    bool MayReplace(const QString& name);
    // Whether `second`, a file of the same batch as `first`, may take the one name `stored`
    // both would have on the recorder. False for Skip (first stays, second is left out) and for
    // Cancel.
    bool MayTakeTheSameName(const QString& first, const QString& second, const QString& stored);
    bool Cancelled() const { return m_cancelled; }

private:
    bool Ask(const QString& caption, const QString& text);

    CMainFrame& m_frame;
    bool m_all = false;
    bool m_skipAll = false;
    bool m_cancelled = false;
};

// Takes out of the frame's transfer queue each file whose target already exists and that the
// user skips (with its bytes off the total). A target that is not a file (a folder, or on the
// PC anything but a file or a link to one) is not asked about: its file is taken out and named
// in the frame's batch note. Downloads look up their targets in the recorder's listings of the
// target folders, uploads on the PC. False when the user cancelled the batch: the transfer
// queue is then empty.
bool ConfirmReplacements(CMainFrame& frame, bool download);

}  // namespace kemo::app
