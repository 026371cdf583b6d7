// SPDX-License-Identifier: MIT
#pragma once

// Copy and paste between the two sides and with the desktop's file manager. Ctrl+C puts the
// focused pane's selection on the clipboard: PC files as the desktop takes them (text/uri-list),
// recorder files in KEMO's own form. Ctrl+V in a pane of the other side runs that side's
// transfer into the folder shown, through the same command as a drop, with its checks and
// questions: recorder files upload to the PC, PC files (KEMO's or any program's) download to
// the recorder.

namespace kemo::app {

class CMainFrame;

void WireClipboard(CMainFrame& frame);

// What Ctrl+C and Ctrl+V do in the focused pane; false when the pane had nothing to do.
bool CopySelectionToClipboard(CMainFrame& frame);
bool PasteClipboard(CMainFrame& frame);

}  // namespace kemo::app
