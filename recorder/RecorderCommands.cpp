// SPDX-License-Identifier: MIT
// The answers to each command, once its frame has been read and checked.

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "DevicePath.h"
#include "FolderListing.h"
#include "PayloadReader.h"
#include "RecorderEngine.h"
#include "link/SharedConstants.h"
#include "platform/Clock.h"

namespace kemo::recorder {
namespace fs = std::filesystem;
namespace {

// Each handler validates one request's payload, then replies with a result or a fuller payload.
// Longer jobs leave state behind for later steps: incoming for data sent by the host, pending for
// slow file-system work and upload for a file being fetched by NextChunk. That state is set only
// once the checks have passed, so a refused start leaves the earlier state in place. Where data
// follows a reply, the reply is queued first.
constexpr std::uint32_t kMaxChunkBytes = 16384;
constexpr std::size_t kDeviceInfoNameBytes = 60;
constexpr std::uint32_t kStateFlagSdCard = 0x1;

// Rounds the size up to a multiple of kBlockBytes with zeros. One byte over a full block adds
// almost a whole block, while an exact multiple or an empty vector stays as it is.
void PadToBlocks(std::vector<std::uint8_t>& bytes) {
    bytes.resize((bytes.size() + wire::kBlockBytes - 1) / wire::kBlockBytes * wire::kBlockBytes, 0);
}

}  // namespace

void EmulatedRecorder::Impl::Handshake(const Request& r) {
    // A fixed length that is a multiple of 4 lets the loop below load and store whole words
    // without running past either buffer.
    if (r.payload.size() != 4 * kHandshakeWords.size()) {
        return ReplyResult(r, Result::BadParameter);
    }
    std::vector<std::uint8_t> payload(r.payload.size());
    for (std::size_t i = 0; i < payload.size(); i += 4) {
        // Each word is answered with its bitwise complement, so 0x00000001 comes back as
        // 0xFFFFFFFE.
        wire::StoreWord(payload.data() + i, ~wire::LoadWord(r.payload.data() + i));
    }
    Reply(r, payload);
}

void EmulatedRecorder::Impl::DeviceInfo(const Request& r) {
    std::vector<std::uint8_t> payload = ResultPayload(Result::Ok, 68);
    std::uint8_t* info = payload.data() + 4;
    // Versions go out low byte first: 0x0102 becomes 02 01. With the 4-byte result and these 4
    // bytes ahead of it, the 60-byte name field ends at byte 68.
    info[0] = static_cast<std::uint8_t>(config.firstVersion);
    info[1] = static_cast<std::uint8_t>(config.firstVersion >> 8);
    info[2] = static_cast<std::uint8_t>(config.secondVersion);
    info[3] = static_cast<std::uint8_t>(config.secondVersion >> 8);
    std::string name;
    if (auto converted = text.ToWire(config.firmwareName)) {
        name = std::move(*converted);
    } else {
        // Without a conversion, only ASCII is kept. The replacement works per byte, so a character
        // of two bytes becomes two question marks.
        for (const char c : config.firmwareName) {
            name += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        }
    }
    // Cut at a character boundary, leaving room for the NUL.
    std::size_t keep = 0;
    // At most 59 bytes are kept. With 58 kept and a two-byte character next, 60 exceeds 59 and the
    // loop stops at 58 instead of splitting the character.
    while (keep < name.size()) {
        const std::size_t width = text.CharacterBytes(name, keep);
        if (keep + width > kDeviceInfoNameBytes - 1) {
            break;
        }
        keep += width;
    }
    std::memcpy(info + 4, name.data(), keep);
    Reply(r, payload);
}

void EmulatedRecorder::Impl::DeviceState(const Request& r) {
    std::vector<std::uint8_t> payload = ResultPayload(Result::Ok, 36);
    std::uint8_t* state = payload.data() + 4;
    wire::StoreWord(state, storage.HasArea(Area::D) ? kStateFlagSdCard : 0);
    wire::StoreWord(state + 4, upload ? wire::kStateTransfer : wire::kStateIdle);
    wire::StoreWord(state + 8, static_cast<std::uint32_t>(config.codePage));
    Reply(r, payload);
}

void EmulatedRecorder::Impl::FirmwareImage(const Request& r) {
    PayloadReader fields(r.payload);
    std::uint32_t parameters[7] = {};
    for (std::uint32_t& word : parameters) {
        // The return value can be ignored here: the length test below accepts only exactly 28
        // bytes, for which all seven reads succeed.
        fields.Word(word);
    }
    const std::uint32_t size = r.value;
    if (r.payload.size() != sizeof(parameters) || parameters[1] != size || size == 0) {
        return ReplyResult(r, Result::BadParameter);
    }
    // The first argument is the buffer capacity, and 0 means no limit, unlike a download, which
    // uses the configured size.
    auto transfer =
        std::make_unique<IncomingTransfer>(0, config.drainBytesPerMs, platform::TickCount());
    if (!transfer->data.Open(storage.ScratchFolder(), "firmware", size)) {
        return ReplyResult(r, Result::StorageError);
    }
    transfer->address = {r.commandWord, r.checkWord};
    // Stored only after Open has succeeded, so a failed start does not replace a transfer that is
    // already there.
    incoming = std::move(transfer);
    ReplyResult(r, Result::Ok);
}

void EmulatedRecorder::Impl::DriveInfo(const Request& r) {
    PayloadReader fields(r.payload);
    std::uint32_t areaWord = 0;
    if (!fields.Word(areaWord) || areaWord > 1) {
        // Failures use the same 40-byte payload as success, so the reply length does not depend on
        // the result.
        return Reply(r, ResultPayload(Result::BadParameter, 40));
    }
    const auto area = static_cast<Area>(areaWord);
    if (!storage.HasArea(area)) {
        return Reply(r, ResultPayload(area == Area::D ? Result::NoCard : Result::StorageError, 40));
    }
    const std::uint32_t total = area == Area::C ? config.systemTotalBytes : config.sdCardTotalBytes;
    // Usage beyond 32 bits is reported as the largest word instead of wrapping to a small number.
    const auto used = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        storage.UsedBytes(area), std::numeric_limits<std::uint32_t>::max()));
    std::vector<std::uint8_t> payload = ResultPayload(Result::Ok, 40);
    wire::StoreWord(payload.data() + 4, total);
    wire::StoreWord(payload.data() + 8, used);
    // Usage can exceed the configured total. With total 1000 and used 1200 the free count is 0,
    // where a plain subtraction would wrap to 4294967096.
    wire::StoreWord(payload.data() + 12, total > used ? total - used : 0);
    Reply(r, payload);
}

// Carries the first failure through to the end; path and entry may be used only after Result::Ok.
// An entry of the wrong kind is reported as NotFound.
Result EmulatedRecorder::Impl::LocateRequested(const Request& r, EntryKind kind, DevicePath& path,
                                               LocatedEntry& entry) {
    PayloadReader fields(r.payload);
    std::string_view wirePath;
    Result result =
        fields.Text(wirePath) ? ParseDevicePath(wirePath, text, path) : Result::BadParameter;
    if (result == Result::Ok) {
        result = storage.Locate(path, entry);
    }
    if (result == Result::Ok && entry.kind != kind) {
        result = Result::NotFound;
    }
    return result;
}

void EmulatedRecorder::Impl::Listing(const Request& r) {
    DevicePath path;
    LocatedEntry folder;
    const Result result = LocateRequested(r, EntryKind::Folder, path, folder);
    if (result != Result::Ok) {
        return Reply(r, ResultPayload(result, 12));
    }
    // The root of an area stands in as its own parent, so the listing does not reach outside the
    // area.
    const fs::path parent = path.IsRoot() ? folder.path : folder.path.parent_path();
    FolderListing listing = ListFolder(folder.path, parent, storage, text);
    std::vector<std::uint8_t> payload = ResultPayload(Result::Ok, 12);
    // This is the length of the listing itself, taken before FrameData is applied to it.
    wire::StoreWord(payload.data() + 4, static_cast<std::uint32_t>(listing.bytes.size()));
    wire::StoreWord(payload.data() + 8, listing.entryCount);
    Reply(r, payload);
    QueueData(wire::FrameData(listing.bytes));
}

// Replies at once only when the request is refused. On success nothing is sent here; the checked
// action waits in pending with its deadline.
void EmulatedRecorder::Impl::StartPending(const Request& r) {
    PendingCommand command;
    if (const Result result =
            PreparePendingAction(r.code, r.payload, storage, text, command.action);
        result != Result::Ok) {
        return ReplyResult(r, result);
    }
    // The request itself is not stored, so its two identifying words are copied along with the
    // action.
    command.address = {r.commandWord, r.checkWord};
    command.deadline = platform::TickCount() + config.pendingBusyMs;
    pending = std::move(command);
}

void EmulatedRecorder::Impl::DownloadStart(const Request& r) {
    PayloadReader fields(r.payload);
    std::uint32_t size = 0;
    std::string_view wirePath;
    // The size arrives both in the payload and in r.value, and the two must agree.
    if (!fields.Word(size) || !fields.Text(wirePath) || size != r.value || size == 0) {
        return ReplyResult(r, Result::BadParameter);
    }
    DevicePath path;
    fs::path parent;
    if (const Result result = ParseDevicePath(wirePath, text, path); result != Result::Ok) {
        return ReplyResult(r, result);
    }
    if (const Result result = storage.LocateParent(path, parent); result != Result::Ok) {
        return ReplyResult(r, result);
    }
    const LocatedEntry existing = storage.FindInFolder(parent, path.names.back());
    if (existing.kind == EntryKind::Folder || existing.kind == EntryKind::Other) {
        return ReplyResult(r, Result::AlreadyExists);
    }
    // The name rule and the entry limit apply only to a new entry. Replacing a file adds no entry,
    // so it works even in a full folder.
    if (existing.kind == EntryKind::Missing && !IsCreatableName(path.names.back())) {
        return ReplyResult(r, Result::BadName);
    }
    if (existing.kind == EntryKind::Missing &&
        RecorderStorage::EntryCount(parent) >= kMaxFolderEntries) {
        return ReplyResult(r, Result::FolderFull);
    }
    const std::uint64_t total =
        path.area == Area::C ? config.systemTotalBytes : config.sdCardTotalBytes;
    std::uint64_t used = storage.UsedBytes(path.area);
    if (existing.kind == EntryKind::File) {
        // The file being replaced gives its space back.
        std::error_code error;
        const std::uint64_t replaced = fs::file_size(existing.path, error);
        // With 900 used and a 300-byte file being replaced, 600 remain in use. The min keeps the
        // unsigned value from wrapping, and a size that cannot be read gives nothing back.
        used -= error ? 0 : std::min(used, replaced);
    }
    // Testing used against total first keeps total - used from wrapping.
    if (used >= total || size > total - used) {
        return ReplyResult(r, Result::NoSpace);
    }
    auto transfer = std::make_unique<IncomingTransfer>(
        config.receiveBufferBytes, config.drainBytesPerMs, platform::TickCount());
    if (!transfer->data.Open(storage.ScratchFolder(), "download", size)) {
        return ReplyResult(r, Result::StorageError);
    }
    // The data is opened in the scratch folder; the final path is only noted here.
    transfer->destination = existing.path;
    transfer->address = {r.commandWord, r.checkWord};
    incoming = std::move(transfer);
    ReplyResult(r, Result::Ok);
}

void EmulatedRecorder::Impl::UploadStart(const Request& r) {
    DevicePath path;
    LocatedEntry file;
    Result result = LocateRequested(r, EntryKind::File, path, file);
    std::error_code ec;
    const std::uint64_t size = result == Result::Ok ? fs::file_size(file.path, ec) : 0;
    // The size is reported in one 32-bit word, so a larger file is refused, not truncated.
    if (result == Result::Ok && (ec || size > std::numeric_limits<std::uint32_t>::max())) {
        result = Result::StorageError;
    }
    auto source = std::make_unique<OutgoingFile>();
    if (result == Result::Ok && !source->Open(file.path, static_cast<std::uint32_t>(size))) {
        result = Result::StorageError;
    }
    if (result != Result::Ok) {
        return Reply(r, ResultPayload(result, 8));
    }
    std::vector<std::uint8_t> payload = ResultPayload(Result::Ok, 8);
    wire::StoreWord(payload.data() + 4, static_cast<std::uint32_t>(size));
    Reply(r, payload);
    // An empty file has no data to fetch, so no OutgoingFile is kept for it.
    if (size > 0) {
        upload = std::move(source);
    }
}

void EmulatedRecorder::Impl::NextChunk(const Request& r) {
    PayloadReader fields(r.payload);
    std::uint32_t asked = 0;
    if (!upload) {
        return ReplyResult(r, Result::WrongState);
    }
    if (!fields.Word(asked)) {
        return ReplyResult(r, Result::BadParameter);
    }
    const std::uint64_t remaining = upload->Remaining();
    // The last request asks for the remaining data plus 4 bytes of checksum. With 20000 bytes
    // left, a plain request may take 16384, leaving 3616, and a request for 3620 then finishes. If
    // plain requests took all the data, a request for 4 fetches just the checksum.
    const bool last = asked == remaining + 4 && remaining <= kMaxChunkBytes;
    const bool plain =
        asked % 4 == 0 && asked > 0 && asked <= std::min<std::uint64_t>(remaining, kMaxChunkBytes);
    if (!last && !plain) {
        return ReplyResult(r, Result::BadParameter);
    }
    std::vector<std::uint8_t> chunk;
    chunk.reserve(asked + wire::kBlockBytes);
    if (!upload->ReadNext(last ? asked - 4 : asked, chunk)) {
        // A failed read ends the upload, so a further NextChunk gets WrongState until a new upload
        // starts.
        upload.reset();
        return ReplyResult(r, Result::StorageError);
    }
    if (last) {
        chunk.resize(chunk.size() + 4);
        // Read after ReadNext, so the sum includes this chunk, and before the reset that destroys
        // it. The block padding added below is not part of the sum.
        wire::StoreWord(chunk.data() + chunk.size() - 4, upload->Checksum());
        upload.reset();
    }
    PadToBlocks(chunk);
    ReplyResult(r, Result::Ok);
    QueueData(std::move(chunk));
}

}  // namespace kemo::recorder
