// SPDX-License-Identifier: MIT
// Downloads, uploads, listing receives and the firmware send: the staged half of the link.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "DeviceLink.h"
#include "ListingFormat.h"
#include "NameShortening.h"
#include "RequestPayload.h"
#include "TemporarySibling.h"
#include "WireFormat.h"
#include "platform/Clock.h"

namespace kemo {

using namespace wire;

namespace {

constexpr std::size_t kDownloadChunk = 32768;
constexpr std::size_t kUploadChunk = 16384;
constexpr std::size_t kListingPiece = 16384;
constexpr std::size_t kFirmwareChunk = 16384;
constexpr std::uint32_t kSpaceWaitMs = 2000;
constexpr std::uint32_t kChunkWaitMs = 2000;
// A listing this large is no folder of a recorder; refusing it keeps a confused device from
// holding the program in the receive for minutes.
constexpr std::uint32_t kMaxListingBytes = 1u << 20;

// The byte length of a PC file that fits the 32-bit size word, or nothing.
std::optional<std::uint32_t> FileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const long length = std::ftell(file);
    std::rewind(file);
    if (length < 0 || static_cast<unsigned long>(length) > 0xFFFFFFFFul) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(length);
}

// A full disk, a full quota and a file size limit all mean no room for the file.
PcFileProblem KindOfReason(const std::string& reason) {
    for (const int error : {ENOSPC, EDQUOT, EFBIG}) {
        if (reason == std::strerror(error)) {
            return PcFileProblem::NoRoom;
        }
    }
    return PcFileProblem::Other;
}

}  // namespace

std::string DeviceLink::WirePath(std::string_view path) const {
    return m_listed.WirePath(path, WireCodePage());
}

void DeviceLink::EndTransfer() {
    if (std::exchange(m_deviceInTransfer, false)) {
        m_channel.ResetPort();
    }
    m_file.reset();
    m_partial.reset();
    m_bytesRemaining = 0;
    m_bytesToStore = 0;
    m_listingDestination = nullptr;
    m_stepBuffer.clear();
    m_stepBuffer.shrink_to_fit();
}

LinkStatus DeviceLink::FileFailure(std::string problem, PcFileProblem kind) {
    EndTransfer();
    m_fileProblem = std::move(problem);
    m_fileProblemKind = kind;
    return Set(LinkStatus::FileError);
}

// ---- download (PC to device) ---------------------------------------------------------------

LinkStatus DeviceLink::BeginDownload(const std::string& pcPath, std::string_view devicePath) {
    EndTransfer();
    m_fileProblem.clear();
    m_fileProblemKind = PcFileProblem::None;
    const std::string target = WirePath(devicePath);
    if (!WaitReady(kReadyWaitMs)) {
        return m_lastStatus;
    }
    FilePtr file(std::fopen(pcPath.c_str(), "rb"));
    if (!file) {
        return FileFailure(std::string("the PC file could not be opened: ") + std::strerror(errno));
    }
    const auto size = FileLength(file.get());
    if (!size || *size == 0) {
        return FileFailure(!size ? "the PC file is larger than the recorder takes"
                                 : "the PC file is empty");
    }
    std::vector<std::uint8_t> payload;
    AppendWord(payload, *size);
    AppendString(payload, target);
    if (payload.size() > kPathRequestLimit) {
        return Set(LinkStatus::SendFailed);
    }
    if (SendRequest(kClassFileSystem, kCodeDownload, payload.data(), payload.size(), *size) !=
        LinkStatus::Ok) {
        return m_lastStatus;
    }
    if (WaitReply((*size >> 20) * 1000 + kReplyWaitMs) != LinkStatus::Ok) {
        return m_lastStatus;
    }
    if (ReplyWord(0) != 0) {
        return Set(LinkStatus::BadReply);
    }
    m_file = std::move(file);
    m_deviceInTransfer = true;
    m_checksum = 0;
    m_bytesRemaining = *size;
    m_stepBuffer.assign(kDownloadChunk, 0);
    return Set(LinkStatus::Running);
}

LinkStatus DeviceLink::TestTransferBlock() {
    if (m_channel.ReadBlock(m_block.data()) != kBlockSize) {
        return Set(LinkStatus::ReadFailed);
    }
    const std::uint32_t word = LoadWord(m_block.data());
    if (word == LoadWord(m_header.data()) &&
        LoadWord(m_block.data() + 4) != LoadWord(m_header.data() + 4)) {
        return Set(LinkStatus::BadReply);
    }
    if (!IsStatusWord(word)) {
        return Set(LinkStatus::UnexpectedBlock);
    }
    // A reply header of the request lands here too: its low byte is class and code.
    if (StateOf(word) != kStateTransfer) {
        return Set(LinkStatus::NotInTransfer);
    }
    return Set(LinkStatus::Ok);
}

LinkStatus DeviceLink::WaitSendSpace(std::uint32_t timeoutMs, std::uint32_t needed) {
    // The first block may be a status the device queued before the last chunk arrived.
    if (TestTransferBlock() != LinkStatus::Ok) {
        return m_lastStatus;
    }
    // The fresh count decides; the device refuses data it has no room for at the bus, so a
    // pause is only worth taking while the count says no, and it grows as the wait goes on.
    constexpr std::uint32_t kFirstPauseMs = 1;
    std::uint32_t pause = kFirstPauseMs;
    const std::uint32_t start = platform::TickCount();
    for (;;) {
        if (TestTransferBlock() != LinkStatus::Ok) {
            return m_lastStatus;
        }
        if (ReplyWord(0) > needed) {
            return Set(LinkStatus::Ok);
        }
        const std::uint32_t waited = platform::TickCount() - start;
        if (waited >= timeoutMs) {
            return Set(LinkStatus::TimedOut);
        }
        platform::SleepMs(std::min(pause, timeoutMs - waited));
        pause = std::min(2 * pause, kPollStepMs);
    }
}

LinkStatus DeviceLink::SendChecksumBlock(std::uint32_t checksum) {
    std::array<std::uint8_t, kBlockSize> block{};
    StoreWord(block.data(), checksum);
    if (m_channel.WriteSliced(block.data(), kBlockSize) != kBlockSize) {
        return Set(LinkStatus::SendFailed);
    }
    return Set(LinkStatus::Ok);
}

LinkStatus DeviceLink::ContinueDownload(std::uint32_t& bytesSent) {
    bytesSent = 0;
    if (!m_file) {
        return Set(LinkStatus::FileError);
    }
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_bytesRemaining, kDownloadChunk));
    std::size_t wireLength = kDownloadChunk;
    if (n < kDownloadChunk) {
        std::fill(m_stepBuffer.begin(), m_stepBuffer.end(), 0);
        wireLength = RoundUp(n, kBlockSize);
    }
    if (std::fread(m_stepBuffer.data(), 1, n, m_file.get()) != n) {
        if (std::ferror(m_file.get()) != 0) {
            return FileFailure(std::string("the PC file could not be read: ") +
                               std::strerror(errno));
        }
        return FileFailure("the PC file got shorter while it was sent", PcFileProblem::Changed);
    }
    const std::size_t words = WordCount(n);
    m_checksum += WordSum(m_stepBuffer.data(), words);
    m_bytesRemaining -= n;
    const bool last = m_bytesRemaining == 0;
    if (last && words % 16 != 0) {
        StoreWord(m_stepBuffer.data() + 4 * words, m_checksum);
    }
    if (WaitSendSpace(kSpaceWaitMs, static_cast<std::uint32_t>(wireLength)) != LinkStatus::Ok) {
        EndTransfer();
        return m_lastStatus;
    }
    if (m_channel.WriteSliced(m_stepBuffer.data(), wireLength) != wireLength) {
        EndTransfer();
        return Set(LinkStatus::SendFailed);
    }
    bytesSent = static_cast<std::uint32_t>(wireLength);
    if (!last) {
        return Set(LinkStatus::Running);
    }
    if (words % 16 == 0 && SendChecksumBlock(m_checksum) != LinkStatus::Ok) {
        EndTransfer();
        return m_lastStatus;
    }
    // Everything is there: the recorder ends the transfer itself.
    m_deviceInTransfer = false;
    EndTransfer();
    // The device's verdict on the whole file: no reply, or a refusal, is a failed download.
    if (WaitReply(kReplyWaitMs) != LinkStatus::Ok) {
        return m_lastStatus;
    }
    return Set(ReplyWord(0) == 0 ? LinkStatus::Ok : LinkStatus::BadReply);
}

// ---- upload (device to PC) -----------------------------------------------------------------

LinkStatus DeviceLink::BeginUpload(const std::string& pcPath, std::string_view devicePath) {
    EndTransfer();
    m_fileProblem.clear();
    m_fileProblemKind = PcFileProblem::None;
    // The data goes into a file beside the PC file, which it replaces only once it is complete
    // and verified: a failed upload leaves nothing and destroys nothing. A PC file that cannot
    // take it is refused before the recorder is asked for anything.
    std::string reason;
    auto partial = TemporarySibling::Create(pcPath, reason);
    if (!partial) {
        return FileFailure("the PC file could not be created: " + reason);
    }
    if (!WaitReady(kReadyWaitMs)) {
        return m_lastStatus;
    }
    std::vector<std::uint8_t> payload;
    AppendString(payload, WirePath(devicePath));
    if (payload.size() > kPathRequestLimit) {
        return Set(LinkStatus::SendFailed);
    }
    if (SendRequest(kClassFileSystem, kCodeUpload, payload.data(), payload.size(), 0) !=
            LinkStatus::Ok ||
        WaitReply(kReplyWaitMs) != LinkStatus::Ok) {
        return m_lastStatus;
    }
    if (ReplyWord(0) != 0) {
        return Set(LinkStatus::BadReply);
    }
    m_uploadSize = ReplyWord(1);
    m_partial.emplace(std::move(*partial));
    m_deviceInTransfer = m_uploadSize > 0;
    m_checksum = 0;
    m_bytesRemaining = 4 * static_cast<std::uint64_t>(WordCount(m_uploadSize));
    m_bytesToStore = m_uploadSize;
    // One chunk at a time: the checksum runs along, so memory stays bounded by the chunk.
    m_stepBuffer.assign(kUploadChunk + kBlockSize, 0);
    return Set(LinkStatus::Running);
}

LinkStatus DeviceLink::RequestChunk(std::uint32_t timeoutMs, std::uint32_t chunk, bool last) {
    if (TestTransferBlock() != LinkStatus::Ok) {
        return m_lastStatus;
    }
    std::uint32_t waited = 0;
    for (;;) {
        if (TestTransferBlock() != LinkStatus::Ok) {
            return m_lastStatus;
        }
        if (ReplyWord(0) >= chunk) {
            std::array<std::uint8_t, 4> asked{};
            StoreWord(asked.data(), last ? chunk + 4 : chunk);
            if (SendRequest(kClassTransfer, kCodeNextChunk, asked.data(), asked.size(), 0) !=
                LinkStatus::Ok) {
                return m_lastStatus;
            }
            if (m_channel.ReadBlock(m_block.data()) != kBlockSize) {
                return Set(LinkStatus::ReadFailed);
            }
            return Set(LinkStatus::Ok);
        }
        platform::SleepMs(kPollStepMs);
        waited += kPollStepMs;
        if (waited >= timeoutMs) {
            return Set(LinkStatus::TimedOut);
        }
    }
}

LinkStatus DeviceLink::FailUpload(LinkStatus status) {
    EndTransfer();  // the partial file goes with the transfer
    return Set(status);
}

LinkStatus DeviceLink::FinishUpload() {
    std::string reason;
    if (!m_partial || !m_partial->ReplaceTarget(reason)) {
        return FileFailure("the PC file could not be written: " + reason, KindOfReason(reason));
    }
    EndTransfer();
    return Set(LinkStatus::Ok);
}

LinkStatus DeviceLink::ContinueUpload(std::uint32_t& bytesReceived) {
    bytesReceived = 0;
    if (!m_partial) {
        return Set(LinkStatus::FileError);
    }
    if (m_bytesRemaining == 0) {
        // An empty device file: nothing to fetch and no checksum to judge.
        return FinishUpload();
    }
    const auto chunk =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(m_bytesRemaining, kUploadChunk));
    const bool last = chunk == m_bytesRemaining;
    if (RequestChunk(kChunkWaitMs, chunk, last) != LinkStatus::Ok) {
        return FailUpload(LinkStatus::ReadFailed);
    }
    const std::size_t wireLength = RoundUp(chunk + (last ? 4 : 0), kBlockSize);
    if (m_channel.ReadSliced(m_stepBuffer.data(), wireLength) != wireLength) {
        return FailUpload(LinkStatus::ReadFailed);
    }
    const auto store = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, m_bytesToStore));
    if (!m_partial->Write(m_stepBuffer.data(), store)) {
        const int error = errno;
        return FileFailure(std::string("the PC file could not be written: ") + std::strerror(error),
                           KindOfReason(std::strerror(error)));
    }
    m_checksum += WordSum(m_stepBuffer.data(), chunk / 4);
    m_bytesRemaining -= chunk;
    m_bytesToStore -= store;
    bytesReceived = chunk;
    if (!last) {
        return Set(LinkStatus::Running);
    }
    const std::uint32_t deviceChecksum = LoadWord(m_stepBuffer.data() + chunk);
    m_deviceInTransfer = false;  // all of it has come over
    // Let the device settle back to idle; the verdict itself rests on the checksum word,
    // which is already here.
    WaitIdle(kReplyWaitMs);
    if (deviceChecksum != m_checksum) {
        return FailUpload(LinkStatus::ChecksumMismatch);
    }
    return FinishUpload();
}

// ---- listing receive -----------------------------------------------------------------------

LinkStatus DeviceLink::BeginReadListing(std::string_view folder, std::uint32_t& entryCount,
                                        ListingBuffer& destination) {
    EndTransfer();
    if (!WaitReady(kReadyWaitMs)) {
        return m_lastStatus;
    }
    m_listingFolder = WirePath(folder);
    std::vector<std::uint8_t> payload;
    AppendString(payload, m_listingFolder);
    if (payload.size() > kPathRequestLimit) {
        return Set(LinkStatus::SendFailed);
    }
    if (SendRequest(kClassFileSystem, kCodeListing, payload.data(), payload.size(), 0) !=
            LinkStatus::Ok ||
        WaitReply(kReplyWaitMs) != LinkStatus::Ok) {
        return m_lastStatus;
    }
    if (ReplyWord(0) != 0) {
        return Set(LinkStatus::BadReply);
    }
    m_listingSize = ReplyWord(1);
    entryCount = ReplyWord(2);
    m_listingCount = entryCount;
    if (m_listingSize > kMaxListingBytes) {
        // Refused, but the device sends it all the same: read it off the channel, so that the
        // next request finds its own answers there and not the rest of this listing.
        const std::size_t total = RoundUp(4 * (WordCount(m_listingSize) + 1), kBlockSize);
        std::vector<std::uint8_t> piece(kListingPiece, 0);
        for (std::size_t offset = 0; offset < total;) {
            const std::size_t n = std::min(total - offset, kListingPiece);
            if (m_channel.ReadSliced(piece.data(), n) != n) {
                break;
            }
            offset += n;
        }
        return Set(LinkStatus::BadReply);
    }
    m_listingDestination = &destination;
    return Set(LinkStatus::Running);
}

LinkStatus DeviceLink::ContinueReadListing() {
    if (m_listingDestination == nullptr) {
        return Set(LinkStatus::ReadFailed);
    }
    ListingBuffer& destination = *m_listingDestination;
    const std::size_t dataWords = WordCount(m_listingSize);
    const std::size_t total = RoundUp(4 * (dataWords + 1), kBlockSize);
    // Only what fits the consumer's buffer is kept; the rest is read to drain the channel and
    // still counts toward the checksum.
    const std::size_t kept = std::min<std::size_t>(m_listingSize, ListingBuffer::kCapacity);
    std::vector<std::uint8_t> received(kept, 0);
    std::vector<std::uint8_t> piece(kListingPiece, 0);
    std::uint32_t sum = 0;
    std::uint32_t deviceChecksum = 0;
    std::size_t offset = 0;
    while (offset < total) {
        const std::size_t n = std::min(total - offset, kListingPiece);
        if (m_channel.ReadSliced(piece.data(), n) != n) {
            EndTransfer();
            return Set(LinkStatus::ReadFailed);
        }
        for (std::size_t i = 0; i < n; i += 4) {
            const std::size_t wordIndex = (offset + i) / 4;
            if (wordIndex < dataWords) {
                sum += LoadWord(piece.data() + i);
            } else if (wordIndex == dataWords) {
                deviceChecksum = LoadWord(piece.data() + i);
            }
        }
        if (offset < kept) {
            std::memcpy(received.data() + offset, piece.data(), std::min(n, kept - offset));
        }
        offset += n;
    }
    EndTransfer();
    if (sum != deviceChecksum) {
        return Set(LinkStatus::BadReply);
    }
    if (kept > 0) {
        std::memcpy(destination.bytes.data(), received.data(), kept);
    }
    destination.length = kept;
    NoteListedNames(received);
    return Set(LinkStatus::Ok);
}

void DeviceLink::NoteListedNames(std::span<const std::uint8_t> listing) {
    std::vector<ListingRecord> records;
    if (ParseListing(listing, m_listingCount, records) == ListingParse::Malformed) {
        return;
    }
    std::vector<std::string> names;
    names.reserve(records.size());
    for (ListingRecord& record : records) {
        if (!IsDotEntry(record.name)) {
            names.push_back(std::move(record.name));
        }
    }
    m_listed.Note(m_listingFolder, std::move(names), WireCodePage());
}

// ---- firmware image ------------------------------------------------------------------------

LinkStatus DeviceLink::SendFirmware(const std::string& imagePath, std::uint32_t& imageSize,
                                    std::uint32_t parameter0, std::uint32_t parameter3) {
    EndTransfer();
    if (!WaitReady(kReadyWaitMs)) {
        return m_lastStatus;
    }
    FilePtr file(std::fopen(imagePath.c_str(), "rb"));
    if (!file) {
        return Set(LinkStatus::FileError);
    }
    const auto size = FileLength(file.get());
    if (!size || *size == 0) {
        return Set(LinkStatus::FileError);
    }
    imageSize = *size;
    std::array<std::uint8_t, 28> parameters{};
    StoreWord(parameters.data(), parameter0);
    StoreWord(parameters.data() + 4, *size);
    StoreWord(parameters.data() + 8, 0x100000u);
    StoreWord(parameters.data() + 12, parameter3);
    if (SendRequest(kClassDevice, kCodeFirmware, parameters.data(), parameters.size(), *size) !=
            LinkStatus::Ok ||
        WaitReply(kReplyWaitMs) != LinkStatus::Ok) {
        return m_lastStatus;
    }
    if (ReplyWord(0) != 0) {
        return Set(LinkStatus::BadReply);
    }
    std::vector<std::uint8_t> buffer(kFirmwareChunk, 0);
    std::uint32_t checksum = 0;
    std::uint32_t remaining = *size;
    std::size_t lastWords = 0;
    while (remaining > 0) {
        const std::size_t n = std::min<std::size_t>(remaining, kFirmwareChunk);
        const bool last = remaining <= kFirmwareChunk;
        std::size_t wireLength = kFirmwareChunk;
        if (last) {
            std::fill(buffer.begin(), buffer.end(), 0);
            wireLength = RoundUp(n, kBlockSize);
        }
        if (std::fread(buffer.data(), 1, n, file.get()) != n) {
            return Set(LinkStatus::FileError);
        }
        lastWords = WordCount(n);
        checksum += WordSum(buffer.data(), lastWords);
        if (last && lastWords % 16 != 0) {
            StoreWord(buffer.data() + 4 * lastWords, checksum);
        }
        if (m_channel.WriteSliced(buffer.data(), wireLength) != wireLength) {
            return Set(LinkStatus::SendFailed);
        }
        remaining -= static_cast<std::uint32_t>(n);
    }
    if (lastWords % 16 == 0 && SendChecksumBlock(checksum) != LinkStatus::Ok) {
        return m_lastStatus;
    }
    if (WaitReply(kReplyWaitMs) != LinkStatus::Ok) {
        return m_lastStatus;
    }
    return Set(ReplyWord(0) == 0 ? LinkStatus::Ok : LinkStatus::BadReply);
}

}  // namespace kemo
