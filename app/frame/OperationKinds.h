// SPDX-License-Identifier: MIT
#pragma once

// The scheduler's pending-operation states (CMainFrame::m_nPendingOp: what the timer steps)
// and follow-up kinds (CMainFrame::m_nFollowUp: what comes after the folder queue and the
// transfer queue).

namespace kemo::app {

namespace pending {
inline constexpr int kNone = -1;
inline constexpr int kFormat = 0;
inline constexpr int kFolders = 1;  // create the folders of the folder queue
inline constexpr int kDownload = 3;
inline constexpr int kUpload = 4;
inline constexpr int kRename = 5;
inline constexpr int kDelete = 6;
inline constexpr int kImport = 8;  // import new recordings from the recorder's recording folders
}  // namespace pending

namespace followup {
inline constexpr int kListNewFolder = 0;  // a new folder in the device file list
inline constexpr int kTreeNewFolder = 1;  // a new folder in the device tree
inline constexpr int kFileDownload = 2;
inline constexpr int kFolderDownload = 4;  // a PC folder with its contents
inline constexpr int kSystemInstall = 6;   // the SYSTEM folder after a System area format
inline constexpr int kSdCardFolders = 7;   // the default folders after an SD card format
}  // namespace followup

// Where a delete or a rename was started (m_nDeleteRefresh, m_nRenameOrigin), and so what is
// re-listed and relabelled after it.
namespace origin {
inline constexpr int kFileList = 0;
inline constexpr int kTree = 1;
}  // namespace origin

}  // namespace kemo::app
