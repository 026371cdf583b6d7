// SPDX-License-Identifier: MIT
#pragma once

// The one process-wide device link: the channel, the packet protocol's steps and the state of
// the request in flight and of the one staged transfer. The facade (LinkFacade.h) is built on
// these steps; nothing else calls them.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Channel.h"
#include "LinkFacade.h"
#include "LinkStatus.h"
#include "LinkTypes.h"
#include "ListedNames.h"
#include "TemporarySibling.h"

namespace kemo {

class DeviceLink {
public:
    static constexpr std::uint32_t kReadyWaitMs = 2000;
    static constexpr std::uint32_t kReplyWaitMs = 5000;
    static constexpr std::uint32_t kPollStepMs = 10;

    DeviceLink() = default;
    virtual ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    Channel& channel() { return m_channel; }
    LinkStatus LastStatus() const { return m_lastStatus; }

    // ---- protocol steps ----
    bool EnsureChannel();
    bool WaitReady(std::uint32_t timeoutMs);
    // The ready wait of a handshake: a recorder found in a transfer that nothing here is
    // running (its program ended or gave up on it) is brought back to idle with one reset of
    // its port, and then waited for as usual.
    bool WaitReadyRecovering(std::uint32_t timeoutMs);
    LinkStatus SendRequest(std::uint8_t cls, std::uint8_t code, const std::uint8_t* payload,
                           std::size_t length, std::uint32_t value);
    LinkStatus CheckReply();
    LinkStatus WaitReply(std::uint32_t timeoutMs);
    LinkStatus CheckIdle();
    LinkStatus WaitIdle(std::uint32_t timeoutMs);
    LinkStatus ReadReplyPayload(std::uint8_t* destination, std::size_t length);
    LinkStatus ArmDeadline(std::uint32_t sleepMs, std::uint32_t deadlineMs);
    LinkStatus Poll();

    // Payload word i of the last reply header (bytes 16 + 4i).
    std::uint32_t ReplyWord(std::size_t i) const;
    // The device's result word when the last block read was the reply to the last request
    // and it carries one.
    std::optional<std::uint32_t> ReplyResult() const;

    // ---- staged transfers ----
    LinkStatus BeginDownload(const std::string& pcPath, std::string_view devicePath);
    LinkStatus ContinueDownload(std::uint32_t& bytesSent);
    LinkStatus BeginUpload(const std::string& pcPath, std::string_view devicePath);
    LinkStatus ContinueUpload(std::uint32_t& bytesReceived);
    std::uint32_t UploadSize() const { return m_uploadSize; }
    LinkStatus BeginReadListing(std::string_view folder, std::uint32_t& entryCount,
                                ListingBuffer& destination);
    LinkStatus ContinueReadListing();
    LinkStatus SendFirmware(const std::string& imagePath, std::uint32_t& imageSize,
                            std::uint32_t parameter0, std::uint32_t parameter3);

    // Drops whatever transfer is in progress (closing its PC file); a recorder still in the
    // middle of it is brought back to idle with a reset of its port.
    void EndTransfer();

    // A device path as requests carry it: names the recorder listed as listed, others cut.
    std::string WirePath(std::string_view path) const;
    ListedNames& Listed() { return m_listed; }

    // Why the PC file of the last transfer failed, in words; empty when it did not.
    const std::string& FileProblem() const { return m_fileProblem; }
    PcFileProblem FileProblemKind() const { return m_fileProblemKind; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

    // Records the status; a failure is also said in the link's log.
    LinkStatus Set(LinkStatus status);
    LinkStatus WaitLoop(std::uint32_t timeoutMs, LinkStatus (DeviceLink::*check)());
    LinkStatus TestTransferBlock();
    LinkStatus WaitSendSpace(std::uint32_t timeoutMs, std::uint32_t needed);
    LinkStatus RequestChunk(std::uint32_t timeoutMs, std::uint32_t chunk, bool last);
    LinkStatus SendChecksumBlock(std::uint32_t checksum);
    LinkStatus FailUpload(LinkStatus status);
    LinkStatus FileFailure(std::string problem, PcFileProblem kind = PcFileProblem::Other);
    void NoteListedNames(std::span<const std::uint8_t> listing);
    // Closes the received file and puts it in place of the PC file.
    LinkStatus FinishUpload();

    Channel m_channel;
    std::array<std::uint8_t, 64> m_header{};  // the last request sent
    std::array<std::uint8_t, 64> m_block{};   // the last block read
    LinkStatus m_lastStatus = LinkStatus::Ok;
    std::uint32_t m_deadlineStart = 0;
    std::uint32_t m_deadlineMs = 0;

    // The one staged transfer.
    FilePtr m_file;
    std::optional<TemporarySibling> m_partial;  // upload: the hidden file being written
    std::uint32_t m_checksum = 0;               // download: data words sent; upload: words received
    std::uint64_t m_bytesRemaining = 0;  // download: file bytes unread; upload: bytes to fetch
    std::uint64_t m_bytesToStore = 0;    // upload: file bytes not yet written
    std::uint32_t m_uploadSize = 0;
    std::vector<std::uint8_t> m_stepBuffer;
    ListingBuffer* m_listingDestination = nullptr;
    std::uint32_t m_listingSize = 0;
    std::uint32_t m_listingCount = 0;
    std::string m_listingFolder;  // as sent
    ListedNames m_listed;
    std::string m_fileProblem;
    PcFileProblem m_fileProblemKind = PcFileProblem::None;
    bool m_deviceInTransfer = false;  // the recorder takes or gives data of ours
    bool m_stopOnTransferState = false;
};

// The process-wide link.
DeviceLink& TheDeviceLink();

}  // namespace kemo
