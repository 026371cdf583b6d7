// SPDX-License-Identifier: MIT
#include "DeviceDoor.h"

#include "CommandIds.h"
#include "MainFrame.h"
#include "link/LinkFacade.h"

namespace kemo::app {

// Decides whether a request or a command may reach the recorder now, and passes admitted requests
// on to the link functions. Each request asks Admits first and answers Busy by itself when
// refused, so the link is not called. Listing and firmware requests also hold an InFlight marker
// during the call: it shuts the door to commands but lets nested requests through. CommandBlocked
// looks at IsOpen alone, so a command is held back even inside one of the frame's own steps.
bool CDeviceDoor::IsOpen() const {
    return !m_frame.OperationRunning() && m_nInFlight == 0;
}

// A new command id needs a case here. An id without one gives nullopt, which CommandBlocked treats
// as Nothing, so the command would stay available during an operation.
std::optional<CommandReach> CDeviceDoor::ReachOf(int id) {
    switch (id) {
        case cmd::kFileRename:
        case cmd::kFileDelete:
        case cmd::kFileDeletePermanently:  // as the PC side's Delete: the same files, for good
        case cmd::kFolderNew:
        case cmd::kFileDownload:
        case cmd::kFileUpload:
        case cmd::kFolderDownload:
        case cmd::kCheckConnection:
        case cmd::kReadRootListing:
        case cmd::kRefresh:
        case cmd::kInitSdCard:
        case cmd::kInitSystem:
        case cmd::kFirmwareUpdate:
        case cmd::kAbout:  // reads the recorder's identity
        case cmd::kImportRecordings:
            // The PC panes' rename, delete and new folder are shut with the recorder's: an
            // operation may be reading or writing those PC files.
            return CommandReach::Recorder;
        case cmd::kFolderUp:
            // Up in a device pane selects, and so lists, the parent folder; the PC side's may
            // move on.
            return CommandReach::RecorderFromDevicePanes;
        case cmd::kViewHiddenFiles:
        case cmd::kViewLargeIconPc:
        case cmd::kViewSmallIconPc:
        case cmd::kViewListPc:
        case cmd::kViewDetailsPc:
        case cmd::kSortNamePc:
        case cmd::kSortSizePc:
        case cmd::kSortKindPc:
        case cmd::kSortDatePc:
        case cmd::kViewLargeIconDevice:
        case cmd::kViewSmallIconDevice:
        case cmd::kViewListDevice:
        case cmd::kViewDetailsDevice:
        case cmd::kSortNameDevice:
        case cmd::kSortSizeDevice:
        case cmd::kSortKindDevice:
        case cmd::kFileSearch:
        case cmd::kHelp:
        case cmd::kEditor:
        case cmd::kWebSite:
        case cmd::kProperties:
        case cmd::kAppExit:
        case cmd::kImportOnPlugNothing:  // only the profile's setting
        case cmd::kImportOnPlugAsk:
        case cmd::kImportOnPlugAtOnce:
            return CommandReach::Nothing;
        default:
            return std::nullopt;
    }
}

// While an operation runs, kFolderUp is blocked when the device list is the active pane and
// allowed when the PC list is; kFileRename is blocked from either.
bool CDeviceDoor::CommandBlocked(int id) const {
    if (IsOpen()) {
        return false;
    }
    switch (ReachOf(id).value_or(CommandReach::Nothing)) {
        case CommandReach::Recorder:
            return true;
        case CommandReach::RecorderFromDevicePanes:
            return m_frame.DevicePaneActive();
        case CommandReach::Nothing:
            return false;
    }
    return false;
}

LinkStatus CDeviceDoor::CheckConnection() {
    if (!Admits()) {
        return LinkStatus::Busy;
    }
    return LinkHandshake();
}

// When Busy is returned, info is left as the caller passed it, so the status has to be looked at
// before the data.
LinkStatus CDeviceDoor::ReadDeviceInfo(DeviceInfo& info) {
    if (!Admits()) {
        return LinkStatus::Busy;
    }
    return LinkReadDeviceInfo(info);
}

LinkStatus CDeviceDoor::ReadDeviceState(DeviceStateBlock& state) {
    if (!Admits()) {
        return LinkStatus::Busy;
    }
    return LinkReadDeviceState(state);
}

LinkStatus CDeviceDoor::ReadDriveInfo(DeviceArea area, DriveInfo& info) {
    if (!Admits()) {
        return LinkStatus::Busy;
    }
    return LinkReadDriveInfo(area, info);
}

LinkStatus CDeviceDoor::ReadListing(std::string_view folder, std::uint32_t& entryCount,
                                    ListingBuffer& destination) {
    if (!Admits()) {
        return LinkStatus::Busy;
    }
    // Must come after the Admits check: the marker raises m_nOwnSteps, and with that above zero
    // Admits would let everyone in. It lives until the link call has returned.
    InFlight request(*this);
    return LinkReadListing(folder, entryCount, destination);
}

LinkStatus CDeviceDoor::SendFirmware(const std::string& imagePath, std::uint32_t& imageSize,
                                     std::uint32_t parameter0, std::uint32_t parameter3) {
    if (!Admits()) {
        return LinkStatus::Busy;
    }
    // As in ReadListing, taken after the check and held for the whole transfer.
    InFlight request(*this);
    return LinkSendFirmware(imagePath, imageSize, parameter0, parameter3);
}

}  // namespace kemo::app
