// SPDX-License-Identifier: MIT
#include "EmulatedRecorder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RecorderEngine.h"
#include "platform/Clock.h"

namespace kemo::recorder {
namespace fs = std::filesystem;
namespace {

// Emulates the recorder's end of the pipe: host writes are cut into request blocks or download
// data, and host reads return queued output or, failing that, a status block. No thread runs here;
// delayed actions and buffer draining move on only when a host call reaches Advance. At most one
// of the slow activities answers at a time, because Dispatch refuses requests while one is
// finishing. The fault plan can delay, falsify or stop answers, or unplug the recorder after a
// number of bytes. HostRead, HostWrite, Unplug and ResetPort hold the mutex around the state they
// change.
bool Reached(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

// Raises unusable limits instead of refusing them: a drain rate of 0 becomes 1 so a download can
// finish, and the receive buffer holds at least one block.
RecorderConfig Normalized(RecorderConfig config) {
    if (!IsSupportedCodePage(config.codePage)) {
        config.codePage = 1252;
    }
    config.drainBytesPerMs = std::max<std::uint32_t>(config.drainBytesPerMs, 1);
    config.receiveBufferBytes =
        std::max<std::uint32_t>(config.receiveBufferBytes, wire::kBlockBytes);
    return config;
}

}  // namespace

// The later initialisers read the normalized member config, not c, which has been moved from. The
// member must therefore be declared before text and storage.
EmulatedRecorder::Impl::Impl(RecorderConfig c)
    : config(Normalized(std::move(c))), text(config.codePage), storage(config.root, &text) {}

// ---- host calls ----------------------------------------------------------------------------

PipeResult EmulatedRecorder::Impl::Read(std::uint8_t* out, std::size_t n, std::size_t& delivered) {
    delivered = 0;
    if (unplugged) {
        return PipeResult::Gone;
    }
    faults.NoticeArming();
    if (faults.BytesBeforeUnplug() == 0) {
        UnplugLocked();
        return PipeResult::Gone;
    }
    const FaultPlan& plan = faults.Plan();
    if (plan.stopAnswering) {
        return PipeResult::NoData;
    }
    // A recorder held busy is frozen: delayed actions and draining stay where they are until a
    // later call finds the fault lifted.
    if (!plan.stayBusy) {
        Advance();
    }
    const std::uint32_t now = platform::TickCount();
    // The minimum is taken in 64 bits before narrowing, so a huge byte budget cannot be cut to a
    // small one.
    const std::size_t allowed =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, faults.BytesBeforeUnplug()));
    std::size_t count = 0;
    // Queued output comes first. Without any ready, a read of at least one block gets the status,
    // and a smaller read succeeds with 0 bytes.
    if (!plan.stayBusy && !output.IsEmpty() && !output.IsHeldBack(now)) {
        count = output.Take(out, allowed, now);
    } else if (n >= wire::kBlockBytes) {
        const std::vector<std::uint8_t> status = CurrentStatus(now);
        count = std::min(status.size(), allowed);
        std::memcpy(out, status.data(), count);
    }
    count = faults.ApplyToDelivery(out, count);
    // Counted after the delivery fault was applied, so the unplug budget follows the bytes the
    // host really receives.
    faults.CountMoved(count);
    if (faults.BytesBeforeUnplug() == 0) {
        UnplugLocked();  // this read still completes; the next call finds the recorder gone
    }
    delivered = count;
    return PipeResult::Data;
}

PipeResult EmulatedRecorder::Impl::Write(const std::uint8_t* in, std::size_t n,
                                         std::size_t& accepted) {
    accepted = 0;
    if (unplugged) {
        return PipeResult::Gone;
    }
    faults.NoticeArming();
    if (faults.BytesBeforeUnplug() == 0) {
        UnplugLocked();
        return PipeResult::Gone;
    }
    const std::size_t allowed =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, faults.BytesBeforeUnplug()));
    const FaultPlan& plan = faults.Plan();
    // A hung recorder still takes the bytes off the bus; it just does nothing with them.
    if (!plan.stopAnswering && !plan.stayBusy) {
        // The first call finishes whatever is due, so a new request is not refused as busy because
        // of work that has already ended. The second settles what these bytes completed.
        Advance();
        Consume(in, allowed);
        Advance();
    }
    // Discarded bytes count as well. With 100 bytes left in the budget, a 512-byte write reports
    // 100 accepted and then unplugs.
    faults.CountMoved(allowed);
    if (faults.BytesBeforeUnplug() == 0) {
        UnplugLocked();
    }
    accepted = allowed;
    return PipeResult::Data;
}

// The caller holds the mutex. A pending action is dropped without being performed, and queued
// replies are lost.
void EmulatedRecorder::Impl::UnplugLocked() {
    unplugged = true;
    pending.reset();
    incoming.reset();  // removes the partial download
    upload.reset();
    output.Clear();
}

// ---- state machine -------------------------------------------------------------------------

void EmulatedRecorder::Impl::Advance() {
    const std::uint32_t now = platform::TickCount();
    // Reached compares by signed difference, so the tick counter may wrap: now 5 against deadline
    // 0xFFFFFFFB gives 10, which counts as reached.
    if (pending && Reached(now, pending->deadline)) {
        const Result result = PerformPendingAction(pending->action, storage);
        // Copied out because resetting pending destroys the original.
        const ReplyAddress address = pending->address;
        pending.reset();
        Reply(address, ResultPayload(result));
    }
    if (incoming) {
        incoming->buffer.DrainUntil(now);
        // Both conditions matter: the reply to a download waits until the last byte has arrived
        // and has also drained from the buffer.
        if (incoming->data.AllArrived() && incoming->buffer.IsEmpty()) {
            FinishIncoming();
        }
    }
}

// Needs a download in progress. Moving it out ends the busy state and lets the transfer die with
// this call. The first matching cause decides the result, so an overflow hides a bad checksum; an
// empty destination marks a firmware image.
void EmulatedRecorder::Impl::FinishIncoming() {
    std::unique_ptr<IncomingTransfer> transfer = std::move(incoming);
    std::uint32_t result = 0;
    if (const auto forced = faults.TakeFailResult()) {
        result = *forced;  // the image or file is dropped, whatever the forced word says
    } else if (transfer->overflowed) {
        result = ToWord(Result::Overflow);
    } else if (transfer->data.WriteFailed()) {
        result = ToWord(Result::StorageError);
    } else if (!transfer->data.ChecksumMatches()) {
        result = ToWord(Result::BadChecksum);
    } else if (transfer->destination.empty()) {
        result = ToWord(CommitFirmware(transfer->data));
    } else {
        std::error_code ec;
        const bool replacing = RecorderStorage::KindOf(transfer->destination) == EntryKind::File;
        // The old size must be read before Commit replaces the file. Replacing 1000 bytes with
        // 1500 passes 1000 and 1500 on, and a new file starts from 0.
        const std::uint64_t before = replacing ? fs::file_size(transfer->destination, ec) : 0;
        const Result committed = transfer->data.Commit(transfer->destination);
        if (committed == Result::Ok && !ec) {
            storage.NoteFileSize(transfer->destination, before, transfer->data.FileSize());
        } else {
            // After a failed commit or an unreadable old size the difference is unknown, so the
            // remembered usage is dropped instead of adjusted.
            storage.ForgetUsedBytes(transfer->destination);
        }
        result = ToWord(committed);
    }
    Reply(transfer->address, ResultPayload(result));
}

// Takes the lowest free number, so a gap is filled again. A failed commit is returned as it is,
// without trying the next number, and StorageError also covers all numbers being taken.
Result EmulatedRecorder::Impl::CommitFirmware(IncomingData& data) {
    const fs::path folder = storage.FirmwareFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Images are numbered by the recorder; nothing of the host's names a file here.
    for (unsigned number = 1; number < 100000; ++number) {
        std::string name = std::to_string(number);
        // Pads to four digits: 7 becomes 0007, while 12345 stays as it is.
        name.insert(0, name.size() < 4 ? 4 - name.size() : 0, '0');
        const fs::path candidate = folder / ("image-" + name + ".bin");
        if (RecorderStorage::KindOf(candidate) == EntryKind::Missing) {
            return data.Commit(candidate);
        }
    }
    return Result::StorageError;
}

void EmulatedRecorder::Impl::Consume(const std::uint8_t* in, std::size_t n) {
    std::size_t at = 0;
    while (at < n) {
        // Checked on every turn, since one write may hold both kinds of bytes. With 100 bytes
        // outstanding, a 600-byte write gives 100 to the download and 500 to request blocks.
        if (incoming && !incoming->data.AllArrived()) {
            const auto want = static_cast<std::size_t>(
                std::min<std::uint64_t>(n - at, incoming->data.Outstanding()));
            incoming->buffer.DrainUntil(platform::TickCount());
            // Overflow is sticky: the remaining bytes are skipped, not stored, yet still consumed
            // so that the next request starts at the right byte. The host learns of it in
            // FinishIncoming.
            if (!incoming->buffer.Fill(want)) {
                incoming->overflowed = true;
            }
            at += incoming->overflowed ? incoming->data.Skip(want)
                                       : incoming->data.Take(in + at, want);
            continue;
        }
        // inputFill survives between calls, so a block may arrive in pieces over several writes.
        const std::size_t chunk = std::min(n - at, wire::kBlockBytes - inputFill);
        std::memcpy(inputBlock.data() + inputFill, in + at, chunk);
        inputFill += chunk;
        at += chunk;
        if (inputFill == wire::kBlockBytes) {
            inputFill = 0;
            OnBlock(inputBlock.data());
        }
    }
}

void EmulatedRecorder::Impl::OnBlock(const std::uint8_t* block) {
    // A block that is no header is dropped without a reply, and an incomplete request waits for
    // more blocks. A refused one is answered with whatever address assembling holds.
    switch (requestReader.Feed(block, assembling)) {
        case FrameVerdict::NotHeader:
        case FrameVerdict::NeedMore:
            return;
        case FrameVerdict::Refused:
            ReplyResult(assembling, Result::BadFrame);
            return;
        case FrameVerdict::Complete:
            Dispatch(assembling);
            return;
    }
}

// A download still receiving need not count here, because Consume passes its bytes to the data and
// no request can be read meanwhile.
bool EmulatedRecorder::Impl::IsBusy() const {
    // A download whose bytes are all in is still busy until the buffer has drained.
    return pending.has_value() || (incoming && incoming->data.AllArrived());
}

void EmulatedRecorder::Impl::Dispatch(const Request& r) {
    // Tested before anything else, so a refused request neither abandons an upload nor uses up a
    // forced result.
    if (IsBusy()) {
        ReplyResult(r, Result::Busy);
        return;
    }
    const bool isChunk = r.commandClass == wire::kClassTransfer && r.code == wire::kCodeNextChunk;
    if (upload && !isChunk) {
        upload.reset();  // the host moved on: the upload is abandoned
    }
    const bool isHandshake = r.commandClass == wire::kClassDevice && r.code == wire::kCodeHandshake;
    if (!isHandshake) {
        // The forced word replaces the whole command, so a refused download never starts. Its
        // payload is sized for that command, and the handshake is exempt so a host can still
        // connect.
        if (const auto forced = faults.TakeFailResult()) {
            Reply(r, ResultPayload(*forced, ReplyPayloadBytes(r.commandClass, r.code)));
            return;
        }
    }
    if (r.commandClass == wire::kClassDevice) {
        switch (r.code) {
            case wire::kCodeHandshake:
                return Handshake(r);
            case wire::kCodeDeviceInfo:
                return DeviceInfo(r);
            case wire::kCodeDeviceState:
                return DeviceState(r);
            case wire::kCodeFirmware:
                return FirmwareImage(r);
            default:
                break;
        }
    } else if (r.commandClass == wire::kClassFileSystem) {
        switch (r.code) {
            case wire::kCodeDriveInfo:
                return DriveInfo(r);
            case wire::kCodeListing:
                return Listing(r);
            case wire::kCodeDownload:
                return DownloadStart(r);
            case wire::kCodeUpload:
                return UploadStart(r);
            default:
                if (IsPendingCommand(r.code)) {
                    return StartPending(r);
                }
                break;
        }
    } else if (isChunk) {
        return NextChunk(r);
    }
    // Reached by unknown classes and by unknown codes that break out of the switches above.
    ReplyResult(r, Result::UnknownCommand);
}

// The order sets the priority: a held-back reply or pending action shows as busy even during a
// transfer. For a download the number is the free buffer space, for an upload the bytes ready.
std::vector<std::uint8_t> EmulatedRecorder::Impl::CurrentStatus(std::uint32_t now) const {
    if (faults.Plan().stayBusy || output.IsHeldBack(now) || pending) {
        return wire::StatusBlock(wire::kStateBusy, 0);
    }
    if (incoming) {
        return wire::StatusBlock(wire::kStateTransfer, incoming->buffer.FreeBytes());
    }
    if (upload) {
        // Capped in 64 bits before narrowing, so a large remainder does not wrap to a small
        // figure.
        const auto ready = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(upload->Remaining(), kMaxReadyReported));
        return wire::StatusBlock(wire::kStateTransfer, ready);
    }
    return wire::StatusBlock(wire::kStateIdle, 0);
}

// ---- replies -------------------------------------------------------------------------------

std::uint32_t EmulatedRecorder::Impl::ReadyTick() const {
    // Without a configured delay the output is ready at the current tick.
    return platform::TickCount() + faults.Plan().delayBlockMs.value_or(0);
}

void EmulatedRecorder::Impl::Reply(const ReplyAddress& address,
                                   std::span<const std::uint8_t> payload) {
    // The fault flips only the lowest bit, so 0x10 becomes 0x11 and the rest of the frame stays
    // well formed.
    const std::uint32_t checkWord =
        faults.Plan().wrongCheckWord ? address.checkWord ^ 1u : address.checkWord;
    output.Push(wire::FrameMessage(address.commandWord, checkWord, 0, payload), ReadyTick());
}

void EmulatedRecorder::Impl::QueueData(std::vector<std::uint8_t> bytes) {
    // Sent without a frame, but through the same queue and delay as replies.
    output.Push(std::move(bytes), ReadyTick());
}

// ---- public face ---------------------------------------------------------------------------

EmulatedRecorder::EmulatedRecorder(RecorderConfig config)
    : m_impl(std::make_unique<Impl>(std::move(config))) {
    // Copies the configured budget into the plan, the one place where Read and Write look for it.
    m_impl->faults.Plan().unplugAfterBytes = m_impl->config.unplugAfterBytes;
}

EmulatedRecorder::~EmulatedRecorder() = default;

PipeResult EmulatedRecorder::HostWrite(const std::uint8_t* data, std::size_t n,
                                       std::size_t& accepted) {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->Write(data, n, accepted);
}

PipeResult EmulatedRecorder::HostRead(std::uint8_t* data, std::size_t n, std::size_t& delivered) {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->Read(data, n, delivered);
}

FaultPlan& EmulatedRecorder::Faults() {
    return m_impl->faults.Plan();
}

void EmulatedRecorder::Unplug() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->UnplugLocked();
}

// Besides dropping work as an unplug does, this forgets a half-received block and request, so the
// next byte written starts a new block. The fault plan and the unplugged state stay as they are.
void EmulatedRecorder::ResetPort() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->pending.reset();
    m_impl->incoming.reset();  // removes the partial download
    m_impl->upload.reset();
    m_impl->output.Clear();
    m_impl->inputFill = 0;
    m_impl->assembling = Request{};
    m_impl->requestReader = RequestReader{};
}

bool EmulatedRecorder::IsUnplugged() const {
    return m_impl->unplugged;
}

// These are the normalized values, which can differ from those passed in: a drain rate given as 0
// reads as 1.
const RecorderConfig& EmulatedRecorder::Config() const {
    return m_impl->config;
}

}  // namespace kemo::recorder
