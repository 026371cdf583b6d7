// SPDX-License-Identifier: MIT
#include "LinkFacade.h"

#include <array>
#include <cstring>
#include <vector>

#include "DeviceLink.h"
#include "NameShortening.h"
#include "RequestPayload.h"
#include "SharedConstants.h"
#include "WireFormat.h"

namespace kemo {

using namespace wire;

namespace {

// One-shot calls leave the channel closed, whatever their outcome.
template <typename Body>
LinkStatus OneShot(Body body) {
    DeviceLink& link = TheDeviceLink();
    // The status is taken before the channel is closed, so the caller gets the outcome of the
    // exchange itself. The body must have read its whole reply by the time it returns.
    const LinkStatus status = body(link);
    link.channel().CloseChannel();
    return status;
}

// Ready wait, request and reply wait of a one-shot command; Ok when a reply header came.
LinkStatus Exchange(DeviceLink& link, std::uint8_t cls, std::uint8_t code,
                    const std::uint8_t* payload, std::size_t length) {
    // WaitReady only says yes or no, so the reason for a failure is fetched from LastStatus.
    if (!link.WaitReady(DeviceLink::kReadyWaitMs)) {
        return link.LastStatus();
    }
    if (link.SendRequest(cls, code, payload, length, 0) != LinkStatus::Ok) {
        return link.LastStatus();
    }
    return link.WaitReply(DeviceLink::kReplyWaitMs);
}

// A result word, then a fixed block: the information commands' reply.
template <std::size_t N>
LinkStatus ReadResultAndBlock(DeviceLink& link, std::array<std::uint8_t, N>& out) {
    // Four extra bytes hold the result word in front of the block, so both arrive in a single
    // read.
    std::array<std::uint8_t, N + 4> payload{};
    if (link.ReadReplyPayload(payload.data(), payload.size()) != LinkStatus::Ok) {
        return link.LastStatus();
    }
    // A non-zero result word means the device refused; out is filled only after this test, so on
    // any failure the caller's block keeps its old contents.
    if (LoadWord(payload.data()) != 0) {
        return LinkStatus::BadReply;
    }
    std::memcpy(out.data(), payload.data() + 4, N);
    return LinkStatus::Ok;
}

// Starts a command that finishes later. It does not go through OneShot, because the channel has to
// stay open for the LinkPoll calls that follow.
LinkStatus Pending(std::uint8_t code, const std::vector<std::uint8_t>& payload, std::size_t limit,
                   std::uint32_t sleepMs, std::uint32_t deadlineMs) {
    DeviceLink& link = TheDeviceLink();
    if (!link.WaitReady(DeviceLink::kReadyWaitMs)) {
        return link.LastStatus();
    }
    // A payload of exactly limit bytes still passes. This status is returned without being stored
    // in the link, so LastStatus keeps what the ready wait left there.
    if (payload.size() > limit) {
        return LinkStatus::SendFailed;
    }
    if (link.SendRequest(kClassFileSystem, code, payload.data(), payload.size(), 0) !=
        LinkStatus::Ok) {
        return link.LastStatus();
    }
    return link.ArmDeadline(sleepMs, deadlineMs);
}

}  // namespace

LinkStatus LinkHandshake() {
    return OneShot([](DeviceLink& link) {
        std::array<std::uint8_t, 20> words{};
        for (std::size_t i = 0; i < kHandshakeWords.size(); ++i) {
            StoreWord(words.data() + 4 * i, kHandshakeWords[i]);
        }
        if (!link.WaitReadyRecovering(DeviceLink::kReadyWaitMs)) {
            return link.LastStatus();
        }
        if (link.SendRequest(kClassDevice, kCodeHandshake, words.data(), words.size(), 0) !=
                LinkStatus::Ok ||
            link.WaitReply(DeviceLink::kReplyWaitMs) != LinkStatus::Ok) {
            return link.LastStatus();
        }
        std::array<std::uint8_t, 20> answer{};
        if (link.ReadReplyPayload(answer.data(), answer.size()) != LinkStatus::Ok) {
            return link.LastStatus();
        }
        for (std::size_t i = 0; i < kHandshakeWords.size(); ++i) {
            if (LoadWord(answer.data() + 4 * i) != ~kHandshakeWords[i]) {
                return LinkStatus::BadReply;
            }
        }
        return LinkStatus::Ok;
    });
}

LinkStatus LinkReadDeviceInfo(DeviceInfo& info) {
    return OneShot([&info](DeviceLink& link) {
        if (Exchange(link, kClassDevice, kCodeDeviceInfo, nullptr, 0) != LinkStatus::Ok) {
            return link.LastStatus();
        }
        return ReadResultAndBlock(link, info.bytes);
    });
}

LinkStatus LinkReadDeviceState(DeviceStateBlock& state) {
    return OneShot([&state](DeviceLink& link) {
        if (Exchange(link, kClassDevice, kCodeDeviceState, nullptr, 0) != LinkStatus::Ok) {
            return link.LastStatus();
        }
        return ReadResultAndBlock(link, state);
    });
}

LinkStatus LinkReadDriveInfo(DeviceArea area, DriveInfo& info) {
    return OneShot([area, &info](DeviceLink& link) {
        std::array<std::uint8_t, 4> word{};
        StoreWord(word.data(), static_cast<std::uint32_t>(area));
        if (Exchange(link, kClassFileSystem, kCodeDriveInfo, word.data(), word.size()) !=
            LinkStatus::Ok) {
            return link.LastStatus();
        }
        return ReadResultAndBlock(link, info.bytes);
    });
}

LinkStatus LinkReadListing(std::string_view folder, std::uint32_t& entryCount,
                           ListingBuffer& destination) {
    return OneShot([&](DeviceLink& link) {
        const LinkStatus begun = link.BeginReadListing(folder, entryCount, destination);
        // Only Running means that there is a listing to fetch; any other status from the first
        // step is the final answer.
        return begun == LinkStatus::Running ? link.ContinueReadListing() : begun;
    });
}

LinkStatus LinkSendFirmware(const std::string& imagePath, std::uint32_t& imageSize,
                            std::uint32_t parameter0, std::uint32_t parameter3) {
    return OneShot([&](DeviceLink& link) {
        return link.SendFirmware(imagePath, imageSize, parameter0, parameter3);
    });
}

LinkStatus LinkMakeFolder(std::string_view folder) {
    std::vector<std::uint8_t> payload;
    AppendString(payload, TheDeviceLink().WirePath(WithoutTrailingSeparators(folder)));
    return Pending(kCodeMakeFolder, payload, kPathRequestLimit, 0, 5000);
}

LinkStatus LinkFormat(DeviceArea area, std::uint32_t value, std::string_view volumeLabel) {
    std::vector<std::uint8_t> payload;
    AppendWord(payload, static_cast<std::uint32_t>(area));
    AppendWord(payload, value);
    AppendString(payload, volumeLabel);
    // The label goes out as given, without the shortening that paths get. Formatting may take
    // long, so the deadline is 7200000 ms, two hours, where the other pending commands get 5 or 20
    // seconds.
    return Pending(kCodeFormat, payload, kPathRequestLimit, 50, 7200000);
}

LinkStatus LinkRename(std::string_view oldPath, std::string_view newName) {
    std::vector<std::uint8_t> payload;
    AppendString(payload, TheDeviceLink().WirePath(oldPath));
    AppendString(payload, ShortenDeviceName(newName));
    return Pending(kCodeRename, payload, kRenameRequestLimit, 50, 5000);
}

LinkStatus LinkDeleteFile(std::string_view filePath) {
    std::vector<std::uint8_t> payload;
    AppendString(payload, TheDeviceLink().WirePath(filePath));
    return Pending(kCodeDeleteFile, payload, kPathRequestLimit, 50, 5000);
}

LinkStatus LinkDeleteFolder(std::string& folder, bool flag) {
    if (!folder.empty() && LastSeparator(folder) == folder.size() - 1) {
        folder.pop_back();
    }
    std::vector<std::uint8_t> payload;
    AppendWord(payload, flag ? 1u : 0u);
    AppendString(payload, TheDeviceLink().WirePath(folder));
    return Pending(kCodeDeleteFolder, payload, kPathRequestLimit, 50, 20000);
}

bool LinkPathFits(std::string_view devicePath) {
    // The tightest path request: a word, the path and its NUL.
    return TheDeviceLink().WirePath(devicePath).size() + 1 + 4 <= kPathRequestLimit;
}

std::string LinkFileProblem() {
    return TheDeviceLink().FileProblem();
}

PcFileProblem LinkPcFileProblem() {
    return TheDeviceLink().FileProblemKind();
}

// Ask before sending another request, as the link remembers only its last request and last block.
std::optional<std::uint32_t> LinkLastResult() {
    return TheDeviceLink().ReplyResult();
}

// Asks the Channel class directly, so the link object is not involved.
bool LinkRecorderPresent() {
    return Channel::IsRecorderPresent();
}

LinkStatus LinkPoll() {
    return TheDeviceLink().Poll();
}

// Download means from the PC to the device. The link holds one staged transfer at a time, so
// finish this one before beginning another.
LinkStatus LinkBeginDownload(const std::string& pcPath, std::string_view devicePath) {
    return TheDeviceLink().BeginDownload(pcPath, devicePath);
}

LinkStatus LinkContinueDownload(std::uint32_t& bytesSent) {
    return TheDeviceLink().ContinueDownload(bytesSent);
}

// Upload means from the device to the PC. The data goes to a hidden temporary file, which takes
// the place of pcPath at the end.
LinkStatus LinkBeginUpload(const std::string& pcPath, std::string_view devicePath) {
    return TheDeviceLink().BeginUpload(pcPath, devicePath);
}

LinkStatus LinkContinueUpload(std::uint32_t& bytesReceived) {
    return TheDeviceLink().ContinueUpload(bytesReceived);
}

std::uint32_t LinkUploadSize() {
    return TheDeviceLink().UploadSize();
}

// The link keeps a plain pointer for the listing's destination, so the buffer must stay alive
// until LinkContinueReadListing is done.
LinkStatus LinkBeginReadListing(std::string_view folder, std::uint32_t& entryCount,
                                ListingBuffer& destination) {
    return TheDeviceLink().BeginReadListing(folder, entryCount, destination);
}

LinkStatus LinkContinueReadListing() {
    return TheDeviceLink().ContinueReadListing();
}

}  // namespace kemo
