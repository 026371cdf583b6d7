// SPDX-License-Identifier: MIT
#pragma once

// The inside of an emulated recorder: its storage, the request it is reading, what it is
// busy with and what it has queued for the host. EmulatedRecorder.cpp runs the host calls
// and the state machine, RecorderCommands.cpp answers the commands.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "EmulatedRecorder.h"
#include "FaultTracker.h"
#include "IncomingData.h"
#include "OutgoingFile.h"
#include "OutputQueue.h"
#include "PendingCommands.h"
#include "ReceiveBuffer.h"
#include "RecorderReplies.h"
#include "RecorderStorage.h"
#include "RecorderWire.h"
#include "RequestReader.h"
#include "ResultCodes.h"
#include "WireText.h"

namespace kemo::recorder {

// Upload bytes a status block reports ready at most.
inline constexpr std::uint32_t kMaxReadyReported = 1024 * 1024;

struct EmulatedRecorder::Impl {
    explicit Impl(RecorderConfig c);

    // The words a reply echoes.
    struct ReplyAddress {
        std::uint32_t commandWord = 0;
        std::uint32_t checkWord = 0;
    };

    struct PendingCommand {
        PendingAction action;
        ReplyAddress address;
        std::uint32_t deadline = 0;
    };

    struct IncomingTransfer {
        IncomingTransfer(std::uint32_t capacity, std::uint32_t drainBytesPerMs, std::uint32_t now)
            : buffer(capacity, drainBytesPerMs, now) {}
        IncomingData data;
        ReceiveBuffer buffer;
        std::filesystem::path destination;  // empty for a firmware image: it gets its own name
        ReplyAddress address;
        bool overflowed = false;
    };

    PipeResult Read(std::uint8_t* out, std::size_t n, std::size_t& delivered);
    PipeResult Write(const std::uint8_t* in, std::size_t n, std::size_t& accepted);
    void UnplugLocked();

    void Advance();
    void FinishIncoming();
    void Consume(const std::uint8_t* in, std::size_t n);
    void OnBlock(const std::uint8_t* block);
    void Dispatch(const Request& request);
    bool IsBusy() const;
    std::vector<std::uint8_t> CurrentStatus(std::uint32_t now) const;

    void Reply(const ReplyAddress& address, std::span<const std::uint8_t> payload);
    void Reply(const Request& r, std::span<const std::uint8_t> payload) {
        Reply(ReplyAddress{r.commandWord, r.checkWord}, payload);
    }
    void ReplyResult(const Request& r, Result result) { Reply(r, ResultPayload(result)); }
    void QueueData(std::vector<std::uint8_t> bytes);
    std::uint32_t ReadyTick() const;

    void Handshake(const Request& request);
    void DeviceInfo(const Request& request);
    void DeviceState(const Request& request);
    void FirmwareImage(const Request& request);
    void DriveInfo(const Request& request);
    // The entry a request's leading path names, which must be of the kind.
    Result LocateRequested(const Request& request, EntryKind kind, DevicePath& path,
                           LocatedEntry& entry);
    void Listing(const Request& request);
    void StartPending(const Request& request);
    void DownloadStart(const Request& request);
    void UploadStart(const Request& request);
    void NextChunk(const Request& request);
    Result CommitFirmware(IncomingData& data);

    const RecorderConfig config;
    WireText text;  // before the storage, which matches names through it
    RecorderStorage storage;
    FaultTracker faults;
    OutputQueue output;
    RequestReader requestReader;
    Request assembling;  // the request whose blocks are coming in
    std::array<std::uint8_t, wire::kBlockBytes> inputBlock{};
    std::size_t inputFill = 0;
    std::optional<PendingCommand> pending;
    std::unique_ptr<IncomingTransfer> incoming;
    std::unique_ptr<OutgoingFile> upload;
    std::atomic<bool> unplugged{false};
    std::mutex mutex;
};

}  // namespace kemo::recorder
