// SPDX-License-Identifier: MIT
#pragma once

// The program's command numbers: menu items, toolbar buttons, accelerators and context menus
// all carry one of these.

namespace kemo::app::cmd {

inline constexpr int kFileRename = 32774;
inline constexpr int kFileDelete = 32775;
// Ours: Shift+Delete deletes PC entries for good; Ctrl+H shows the hidden entries.
inline constexpr int kFileDeletePermanently = 32776;
inline constexpr int kViewHiddenFiles = 32777;
inline constexpr int kViewLargeIconPc = 32782;
inline constexpr int kViewSmallIconPc = 32783;
inline constexpr int kViewListPc = 32784;
inline constexpr int kViewDetailsPc = 32785;
inline constexpr int kSortNamePc = 32786;
inline constexpr int kSortSizePc = 32787;
inline constexpr int kSortKindPc = 32788;
inline constexpr int kSortDatePc = 32789;
inline constexpr int kViewLargeIconDevice = 32790;
inline constexpr int kViewSmallIconDevice = 32791;
inline constexpr int kViewListDevice = 32792;
inline constexpr int kViewDetailsDevice = 32793;
inline constexpr int kSortNameDevice = 32794;
inline constexpr int kSortSizeDevice = 32795;
inline constexpr int kSortKindDevice = 32796;
inline constexpr int kInitSdCard = 32799;
inline constexpr int kFileSearch = 32800;
inline constexpr int kHelp = 32803;
inline constexpr int kEditor = 32804;
inline constexpr int kWebSite = 32805;
inline constexpr int kFirmwareUpdate = 32806;
inline constexpr int kFolderUp = 32807;
inline constexpr int kFolderNew = 32808;
inline constexpr int kCheckConnection = 32812;
inline constexpr int kFileDownload = 32813;
inline constexpr int kFileUpload = 32814;
inline constexpr int kFolderDownload = 32820;
inline constexpr int kProperties = 32821;
inline constexpr int kAbout = 32912;
inline constexpr int kReadRootListing = 32929;
inline constexpr int kInitSystem = 32931;
inline constexpr int kRefresh = 32941;
// Ours: the import of new recordings (Ctrl+I) and what a recorder plugged in starts.
inline constexpr int kImportRecordings = 32950;
inline constexpr int kImportOnPlugNothing = 32951;
inline constexpr int kImportOnPlugAsk = 32952;
inline constexpr int kImportOnPlugAtOnce = 32953;
inline constexpr int kAppExit = 57665;

}  // namespace kemo::app::cmd
