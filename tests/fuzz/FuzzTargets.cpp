// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListingFormat.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "platform/stack/DeviceRuntime.h"
#include "platform/usb/SimulatedUsbDevice.h"
#include "recorder/EmulatedRecorder.h"
#include "recorder/EmulatedRecorderUsbDevice.h"
#include "tests/support/RecorderInterfaces.h"

namespace kemo::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Turns one arbitrary input into a listing, a PC's requests or a device's answers, and runs the
// code under test on it. FuzzListing and FuzzRecorderRequests call their subject directly; the
// other two wrap the input in an InputDevice, which Plugged keeps on the runtime's simulated bus
// for that one call. The runtime, its virtual clock, the link and the scratch folders outlive an
// input, so whatever one input changes there has to be undone before the next. Results of the
// calls are mostly ignored: a target fails by aborting or crashing.
constexpr std::size_t kBlock = 64;
// Bounds the polling of a transfer that keeps reporting Running, so that no input can hang the
// run.
constexpr int kMaxSteps = 64;

// Reads the bytes a caller gives, front to back.
class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    // Past the end it yields 0 instead of failing, so an input too short for its header still
    // runs.
    std::uint8_t Byte() { return Empty() ? 0 : m_data[m_at++]; }
    // Cuts n to what is left: with 10 bytes, 8 of them read, Take(5) returns 2. Since m_at moves
    // by the cut length, it never passes m_size.
    Bytes Take(std::size_t n) {
        n = std::min(n, m_size - std::min(m_at, m_size));
        Bytes out(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return out;
    }
    Bytes Rest() { return Take(m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A recorder-class device whose answers are the input: each IN transfer takes the next
// packet, or as much of one byte stream as it asks for; with nothing left it stalls, so that
// every wait ends at once.
class InputDevice : public usb::SimulatedUsbDevice {
public:
    // Packet mode. Without a configuration the base class answers for the descriptor; an empty one
    // is still an override and is answered with zero bytes.
    InputDevice(std::vector<Bytes> packets, std::optional<Bytes> configuration)
        : SimulatedUsbDevice(Description()),
          m_packets(std::move(packets)),
          m_configuration(std::move(configuration)) {}
    explicit InputDevice(Bytes stream)
        : SimulatedUsbDevice(Description()), m_stream(std::move(stream)), m_streaming(true) {}

    usb::TransferStatus GetDescriptor(std::uint8_t type, std::uint8_t index, std::uint8_t* buffer,
                                      std::size_t length, std::size_t& transferred) override {
        if (!m_configuration || type != usb::kDescriptorConfiguration || !IsConnected()) {
            return SimulatedUsbDevice::GetDescriptor(type, index, buffer, length, transferred);
        }
        transferred = std::min(length, m_configuration->size());
        // An empty vector's data() may be null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (transferred > 0) {
            std::memcpy(buffer, m_configuration->data(), transferred);
        }
        return usb::TransferStatus::Completed;
    }

protected:
    // Takes and discards whatever the host writes, so a request always gets as far as reading its
    // reply.
    usb::DeviceAnswer OnBulkOut(std::uint8_t, const std::uint8_t*, std::size_t n,
                                std::size_t& accepted) override {
        accepted = n;
        return usb::DeviceAnswer::Done;
    }
    usb::DeviceAnswer OnBulkIn(std::uint8_t, std::uint8_t* data, std::size_t n,
                               std::size_t& delivered) override {
        delivered = 0;
        if (m_streaming) {
            if (m_streamAt >= m_stream.size()) {
                return usb::DeviceAnswer::Stall;
            }
            // The host's read sizes cut the stream: 100 bytes read 64 at a time arrive as 64, then
            // 36, and the next read stalls.
            delivered = std::min(n, m_stream.size() - m_streamAt);
            std::memcpy(data, m_stream.data() + m_streamAt, delivered);
            m_streamAt += delivered;
            return usb::DeviceAnswer::Done;
        }
        if (m_next >= m_packets.size()) {
            return usb::DeviceAnswer::Stall;
        }
        // Each read uses up a whole packet, and what exceeds n is lost. An empty packet completes
        // with zero bytes, which the host sees differently from the stall at the end.
        const Bytes& packet = m_packets[m_next++];
        delivered = std::min(n, packet.size());
        if (delivered > 0) {
            std::memcpy(data, packet.data(), delivered);
        }
        return usb::DeviceAnswer::Done;
    }

private:
    static usb::DeviceDescription Description() {
        usb::DeviceDescription d;
        d.vendorId = recorder::kRecorderVendorId;
        d.productId = recorder::kRecorderProductId;
        d.endpoints = {{0x81, 512}, {0x01, 512}};
        return d;
    }

    std::vector<Bytes> m_packets;
    std::size_t m_next = 0;
    std::optional<Bytes> m_configuration;
    Bytes m_stream;
    std::size_t m_streamAt = 0;
    bool m_streaming = false;
};

// The process's device runtime, on a virtual clock and without real USB.
stack::DeviceRuntime& Runtime() {
    // The initializer runs once, on the first call, so the variable and the virtual clock are in
    // place before Instance() is reached. Code here that needs the runtime has to come through
    // this function for that order to hold.
    static platform::ScopedVirtualClock* clock = [] {
        ::setenv("KEMO_NO_USB", "1", 1);
        return new platform::ScopedVirtualClock();  // lives as long as the process
    }();
    static_cast<void>(clock);
    return stack::DeviceRuntime::Instance();
}

// A device on the runtime's bus for the length of one input.
class Plugged {
public:
    explicit Plugged(std::shared_ptr<InputDevice> device) : m_device(std::move(device)) {
        Runtime().SimulatedBus().Attach(m_device);
    }
    // The link is shared by all inputs, so its transfer is ended and its channel closed here;
    // otherwise the next input would start from this one's state. Both happen while the device is
    // still attached, and the detach comes last.
    ~Plugged() {
        DeviceLink& link = TheDeviceLink();
        link.EndTransfer();
        link.channel().CloseChannel();
        Runtime().SimulatedBus().Detach(m_device);
    }
    // A copy would detach the same device a second time.
    Plugged(const Plugged&) = delete;
    Plugged& operator=(const Plugged&) = delete;

private:
    std::shared_ptr<InputDevice> m_device;
};

// The process id keeps fuzzers running side by side out of each other's files. A folder that
// already exists is accepted.
fs::path ScratchFolder(const char* name) {
    const fs::path folder =
        fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

template <typename Step>
void StepWhileRunning(LinkStatus status, Step step) {
    // If the opening call did not return Running, step is never called.
    for (int i = 0; i < kMaxSteps && status == LinkStatus::Running; ++i) {
        status = step();
    }
}

// Flattens a folder into one string of sorted paths, each regular file followed by its contents,
// so comparing two strings finds added, removed and altered entries. An iteration error ends the
// walk early and leaves a shorter string.
std::string FolderState(const fs::path& folder) {
    std::string state;
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        state += entry.string() + '\n';
        // symlink_status does not follow links, so a link counts by its path and its target is not
        // read.
        if (fs::is_regular_file(fs::symlink_status(entry))) {
            std::ifstream in(entry, std::ios::binary);
            state.append(std::istreambuf_iterator<char>(in), {});
            state += '\n';
        }
    }
    return state;
}

}  // namespace

int FuzzListing(const std::uint8_t* data, std::size_t size) {
    ByteSource source(data, size);
    std::uint32_t count = 0;
    // The count is little-endian: bytes 2, 1, 0, 0 give 258. It is not matched to the data that
    // follows, so the parser also meets counts far larger than the listing.
    for (int i = 0; i < 4; ++i) {
        count |= static_cast<std::uint32_t>(source.Byte()) << (8 * i);
    }
    const Bytes listing = source.Rest();
    std::vector<ListingRecord> records;
    if (ParseListing(listing, count, records) != ListingParse::Malformed) {
        for (const ListingRecord& record : records) {
            // Dot entries are passed over before the safety check, so the parser may return them
            // without an abort.
            if (IsDotEntry(record.name)) {
                continue;
            }
            if (!IsSafeEntryName(record.name)) {
                std::abort();  // the parser let through a name that could leave its folder
            }
            // Each name is tried under all three code pages, whichever it was meant for.
            // ToDeviceText giving no value counts as a failed way back too, because an empty
            // optional never equals one that holds the name.
            for (const int codePage : {1252, 932, 936}) {
                const std::string host = FromDeviceName(record.name, codePage);
                if (host.find('\\') != std::string::npos ||
                    ToDeviceText(host, codePage) != std::optional<std::string>(record.name)) {
                    std::abort();  // a separator in the host form, or a way back to other bytes
                }
            }
        }
    }
    return 0;
}

int FuzzLinkReplies(const std::uint8_t* data, std::size_t size) {
    ByteSource source(data, size);
    const std::uint8_t request = source.Byte();
    // The request byte is taken in its own statement first, so Rest() starts at the second byte.
    // With nothing after it, the device stalls on the first read.
    Plugged plugged(std::make_shared<InputDevice>(source.Rest()));
    static const fs::path folder = ScratchFolder("kemo-fuzz-link");
    // The stream is a temporary, so the 40000 bytes are flushed and the file closed before the
    // path is returned. Later inputs reuse the file.
    static const fs::path pcFile = [] {
        const fs::path file = folder / "song.mp3";
        std::ofstream(file, std::ios::binary) << std::string(40000, 's');
        return file;
    }();
    static auto listing = std::make_unique<ListingBuffer>();

    // The remainder gives every byte value a request: 13 picks case 5, and 7 or 15 the default.
    switch (request % 8) {
        case 0:
            LinkHandshake();
            break;
        case 1: {
            DeviceInfo info;
            LinkReadDeviceInfo(info);
            break;
        }
        case 2: {
            DriveInfo info;
            LinkReadDriveInfo(DeviceArea::SdCard, info);
            break;
        }
        case 3: {
            std::uint32_t count = 0;
            // The count and the buffer are parsed only after Ok. The buffer is shared by all
            // inputs, so after a failure it could still hold an earlier one's bytes.
            if (LinkReadListing("D:\\", count, *listing) == LinkStatus::Ok) {
                std::vector<ListingRecord> records;
                ParseListing(std::span<const std::uint8_t>(listing->bytes.data(), listing->length),
                             count, records);
            }
            break;
        }
        case 4: {
            DeviceStateBlock state{};
            LinkReadDeviceState(state);
            break;
        }
        case 5:
            StepWhileRunning(LinkMakeFolder("D:\\VOICE\\"), [] { return LinkPoll(); });
            break;
        case 6:
            StepWhileRunning(LinkBeginUpload((folder / "memo.wav").string(), "D:\\memo.wav"), [] {
                std::uint32_t received = 0;
                return LinkContinueUpload(received);
            });
            break;
        default:
            StepWhileRunning(LinkBeginDownload(pcFile.string(), "D:\\song.mp3"), [] {
                std::uint32_t sent = 0;
                return LinkContinueDownload(sent);
            });
            break;
    }
    return 0;
}

int FuzzRecorderRequests(const std::uint8_t* data, std::size_t size) {
    Runtime();  // the virtual clock
    static const fs::path base = ScratchFolder("kemo-fuzz-recorder");
    static const fs::path root = base / "recorder";
    static const fs::path outside = base / "outside";
    // Taken once per process, when the outside folder is first filled. That folder is not rebuilt
    // later, so every input is compared with the same state.
    static const std::string before = [] {
        fs::create_directories(outside / "VOICE");
        std::ofstream(outside / "VOICE" / "keep.wav", std::ios::binary) << "not the recorder's";
        return FolderState(outside);
    }();
    std::error_code error;
    // An earlier input may have deleted or rewritten anything under root, so each one starts from
    // a fresh tree with one known file. Removal errors are ignored here.
    fs::remove_all(root, error);
    fs::create_directories(root / "C");
    fs::create_directories(root / "D" / "VOICE");
    std::ofstream(root / "D" / "VOICE" / "memo.wav", std::ios::binary) << std::string(300, 'm');

    recorder::RecorderConfig config;
    config.root = root;
    config.pendingBusyMs = 0;
    {
        // The inner scope destroys the recorder before the folders are inspected, so what its
        // destructor does to files is checked as well.
        recorder::EmulatedRecorder recorder(config);
        ByteSource source(data, size);
        std::uint8_t answer[kBlock];
        // A 150-byte input is written as 64, 64 and 22 bytes, with up to four reads after each.
        // The accepted count is not looked at, so bytes the recorder refuses are not offered
        // again.
        while (!source.Empty()) {
            const Bytes chunk = source.Take(kBlock);
            std::size_t accepted = 0;
            recorder.HostWrite(chunk.data(), chunk.size(), accepted);
            for (int i = 0; i < 4; ++i) {
                std::size_t delivered = 0;
                if (recorder.HostRead(answer, sizeof answer, delivered) !=
                    recorder::PipeResult::Data) {
                    break;
                }
            }
            // Moves the virtual clock on, so the recorder sees time pass between writes without
            // the run really waiting.
            platform::SleepMs(10);
        }
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(base)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // The names catch anything new beside the two folders, or root itself gone; the state catches
    // changes inside the outside folder.
    if (names != std::vector<std::string>{"outside", "recorder"} ||
        FolderState(outside) != before) {
        std::abort();  // a hostile request reached outside the recorder's folder
    }
    return 0;
}

int FuzzDriverDevice(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    ByteSource source(data, size);
    // A length byte precedes the descriptor and each packet: 3, a, b, c, 2, d, e gives a 3-byte
    // descriptor and one 2-byte packet. A length beyond the end is cut to what remains, and 0
    // makes an empty packet. Each round of the loop uses at least its length byte, so it ends.
    const Bytes configuration = source.Take(source.Byte());
    std::vector<Bytes> packets;
    while (!source.Empty()) {
        packets.push_back(source.Take(source.Byte()));
    }
    // Copied before packets is moved into the device below. The last packet thus serves twice, as
    // an IN answer and as the input of the control calls.
    const Bytes vendorBlock = packets.empty() ? Bytes{} : packets.back();
    Runtime();
    auto device = std::make_shared<InputDevice>(std::move(packets), configuration);
    Plugged plugged(device);

    const std::vector<std::string> paths = test::RecorderInterfacePaths();
    // No interface, or one that does not open, is a normal outcome for an arbitrary descriptor, so
    // the target ends here without failing.
    if (paths.empty()) {
        return 0;
    }
    const Handle handle = test::OpenRecorderInterface(paths[0]);
    if (handle == kInvalidHandle) {
        return 0;
    }
    std::uint8_t buffer[4096] = {};
    std::uint32_t moved = 0;
    for (int i = 0; i < 4; ++i) {
        // A failed read does not stop the sequence, so the write and the control calls also run
        // after the device has begun to stall.
        ReadFile(handle, buffer, i == 0 ? 64 : 4096, &moved);
    }
    WriteFile(handle, buffer, 4096, &moved);
    std::uint32_t returned = 0;
    for (const std::uint32_t code : {0x222000u, 0x222004u}) {
        // A fresh copy for each code, since the call is handed writable memory. An empty block
        // becomes a single zero byte, so the input is never zero-length.
        Bytes in = vendorBlock;
        in.resize(std::max<std::size_t>(in.size(), 1), 0);
        DeviceIoControl(handle, code, in.data(), static_cast<std::uint32_t>(in.size()), buffer,
                        sizeof buffer, &returned);
    }
    // Closed before plugged goes out of scope, so the device is still attached when the handle
    // goes.
    CloseHandle(handle);
    return 0;
}

}  // namespace kemo::fuzz
