// SPDX-License-Identifier: MIT
#pragma once

// What a drop onto a pane does. A drop is the transfer command of the side the items come
// from, run on those items into the folder under the pointer: the two sides first show the
// source folder with the dropped items selected and the target folder, then the command runs
// with its own handshake, checks and messages, exactly as from the toolbar.

#include <QString>

#include <vector>

namespace kemo::app {

class CMainFrame;

// Makes the four panes drag sources and drop targets. Called once the panes exist.
void WireDragAndDrop(CMainFrame& frame);

// PC files (or PC folders, not both, all from one folder) into a device folder (empty: the
// current one): the file download or the folder download.
void DropPcItemsOnRecorder(CMainFrame& frame, const std::vector<QString>& pcPaths,
                           const QString& deviceFolder);

// Recorder files of the shown device folder into a PC folder (empty: the current one): the
// upload.
void DropRecorderItemsOnPc(CMainFrame& frame, const std::vector<QString>& devicePaths,
                           const QString& pcFolder);

// Shows the device folder the recorder files lie in, as the list they were taken from showed it.
void ShowRecorderFolderOf(CMainFrame& frame, const std::vector<QString>& devicePaths);

}  // namespace kemo::app
