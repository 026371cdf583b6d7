// SPDX-License-Identifier: MIT
#pragma once

// The device link's facade: the one way the program talks to the recorder. Every call works
// on the one process-wide DeviceLink. Device paths and names are code-page bytes as the wire
// carries them (see DeviceText.h for the conversion from and to UTF-8); PC paths are native.
//
// One-shot calls close the channel when they return; pending and staged calls keep it open for
// their polls and steps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "LinkStatus.h"
#include "LinkTypes.h"

namespace kemo {

// Every device path a request carries is sent with each of its names shortened to 38
// characters (NameShortening.h), the new name of a rename too.

// Whether a device path fits every request that carries one; a longer path is refused with
// SendFailed before anything is sent.
bool LinkPathFits(std::string_view devicePath);

// The result word of the device's last reply, when that reply carried one: why it refused a
// request that ended with BadReply.
std::optional<std::uint32_t> LinkLastResult();
// Why the PC file of the last transfer failed ("the PC file could not be written: No space
// left on device"), when a transfer ended with FileError for its PC file; empty otherwise.
std::string LinkFileProblem();
// What kind of trouble that was, for a message in the user's words.
enum class PcFileProblem {
    None,
    NoRoom,   // the PC's disk (or the user's share of it) is full
    Changed,  // the PC file changed while it was sent
    Other,
};
PcFileProblem LinkPcFileProblem();
// Whether a recorder is attached now (its interface present), whatever the channel's state.
bool LinkRecorderPresent();

// One-shot.
LinkStatus LinkHandshake();
LinkStatus LinkReadDeviceInfo(DeviceInfo& info);
LinkStatus LinkReadDeviceState(DeviceStateBlock& state);
LinkStatus LinkReadListing(std::string_view folder, std::uint32_t& entryCount,
                           ListingBuffer& destination);
LinkStatus LinkReadDriveInfo(DeviceArea area, DriveInfo& info);
LinkStatus LinkSendFirmware(const std::string& imagePath, std::uint32_t& imageSize,
                            std::uint32_t parameter0, std::uint32_t parameter3);

// Pending: return Running (17) once sent; poll with LinkPoll until it returns something else.
LinkStatus LinkMakeFolder(std::string_view folder);
LinkStatus LinkFormat(DeviceArea area, std::uint32_t value, std::string_view volumeLabel);
LinkStatus LinkRename(std::string_view oldPath, std::string_view newName);
LinkStatus LinkDeleteFile(std::string_view filePath);
// Removes one trailing backslash from folder in place before sending.
LinkStatus LinkDeleteFolder(std::string& folder, bool flag);
LinkStatus LinkPoll();

// Staged: Begin returns Running when started; call Continue until it returns something else.
LinkStatus LinkBeginDownload(const std::string& pcPath, std::string_view devicePath);
LinkStatus LinkContinueDownload(std::uint32_t& bytesSent);
LinkStatus LinkBeginUpload(const std::string& pcPath, std::string_view devicePath);
LinkStatus LinkContinueUpload(std::uint32_t& bytesReceived);
// The size of the file being uploaded, known once LinkBeginUpload returned Running.
std::uint32_t LinkUploadSize();
LinkStatus LinkBeginReadListing(std::string_view folder, std::uint32_t& entryCount,
                                ListingBuffer& destination);
LinkStatus LinkContinueReadListing();

}  // namespace kemo
