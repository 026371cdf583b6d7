// SPDX-License-Identifier: MIT
#include "Channel.h"

#include <algorithm>
#include <memory>

#include "platform/DebugLog.h"
#include "platform/DeviceInterfaces.h"

namespace kemo {
namespace {

// Tears the device information set down on every path out of the open.
struct DeviceInfoSetOwner {
    platform::DeviceInfoSet set;
    ~DeviceInfoSetOwner() {
        if (set != platform::kInvalidDeviceInfoSet) {
            platform::DestroyDeviceInfoList(set);
        }
    }
};

// The detail of the first present interface of the recorder's class.
bool FirstInterfaceDetail(platform::DeviceInterfaceDetail& detail) {
    using namespace platform;
    // The owner takes the set at once, so each early return below still destroys it.
    DeviceInfoSetOwner owner{
        GetClassDevs(kKemoInterfaceClass, kDigcfPresent | kDigcfDeviceInterface)};
    if (owner.set == kInvalidDeviceInfoSet) {
        return false;
    }
    DeviceInterfaceData data;
    data.cbSize = sizeof(DeviceInterfaceData);
    // Only the first interface is used: a second recorder is ignored.
    if (!EnumDeviceInterfaces(owner.set, kKemoInterfaceClass, 0, &data)) {
        return false;
    }
    std::uint32_t required = 0;
    // The call without a buffer is meant to fail and report the size needed, so success counts as
    // an error here. GetLastError has to come straight after it, before another call changes the
    // value.
    if (GetDeviceInterfaceDetail(owner.set, &data, nullptr, 0, &required) ||
        GetLastError() != kErrorInsufficientBuffer || required < kDeviceInterfaceDetailHeaderSize) {
        return false;
    }
    // This is the size of the fixed header, not of the whole detail with its path; the full size
    // goes in as the separate argument.
    detail.cbSize = kDeviceInterfaceDetailHeaderSize;
    return GetDeviceInterfaceDetail(owner.set, &data, &detail, required, nullptr);
}

}  // namespace

// Closing an open channel still calls the observer, so an observer must outlive the channel or be
// unset first.
Channel::~Channel() {
    CloseChannel();
}

// A channel that is already open returns early, with no check of the device and no call to the
// observer. DeviceLink::EnsureChannel closes a stale handle before it gets here.
bool Channel::OpenChannel() {
    if (IsChannelOpen()) {
        return true;
    }
    using namespace platform;
    DeviceInterfaceDetail detail;
    if (FirstInterfaceDetail(detail)) {
        m_handle =
            CreateFile(detail.devicePath.c_str(), kGenericRead | kGenericWrite,
                       kFileShareRead | kFileShareWrite, kOpenExisting, kFileAttributeNormal);
    }
    // A missing interface and a failed CreateFile both leave the invalid handle, so one test
    // covers both.
    const bool opened = IsChannelOpen();
    if (platform::LogEnabled(platform::LogArea::Link)) {
        platform::Log(platform::LogArea::Link, opened ? "channel opened to " + detail.devicePath
                                                      : std::string("no recorder to open"));
    }
    if (m_observer != nullptr) {
        m_observer->OnOpen(opened);
    }
    return opened;
}

// The handle stays open across the reset, and DeviceLink::WaitReadyRecovering goes on waiting on
// it. The observer hears only of resets that were attempted.
bool Channel::ResetPort() {
    if (!IsChannelOpen()) {
        return false;
    }
    // The driver's device-control code for a reset of the port: no input, no output.
    constexpr std::uint32_t kResetPortCode = 0x22200C;
    const bool reset =
        platform::DeviceIoControl(m_handle, kResetPortCode, nullptr, 0, nullptr, 0, nullptr);
    if (m_observer != nullptr) {
        m_observer->OnReset(reset);
    }
    return reset;
}

// The handle is the only record of being open, so the header's initial -1 has to equal
// kInvalidHandle.
bool Channel::IsChannelOpen() const {
    return m_handle != platform::kInvalidHandle;
}

bool Channel::IsDeviceStillThere() const {
    return IsChannelOpen() && platform::HandleDevicePresent(m_handle);
}

// Opens nothing and ignores m_handle: with one recorder pulled and another plugged in, this is
// true while IsDeviceStillThere is false.
bool Channel::IsRecorderPresent() {
    platform::DeviceInterfaceDetail detail;
    return FirstInterfaceDetail(detail);
}

void Channel::CloseChannel() {
    if (!IsChannelOpen()) {
        return;
    }
    platform::CloseHandle(m_handle);
    // Cleared before the observer is told, so OnClose sees a closed channel and a second close
    // does nothing.
    m_handle = platform::kInvalidHandle;
    platform::Log(platform::LogArea::Link, "channel closed");
    if (m_observer != nullptr) {
        m_observer->OnClose();
    }
}

// A closed channel reads 0 bytes, and the observer is still told.
std::size_t Channel::ChannelRead(std::uint8_t* buffer, std::size_t count) {
    std::uint32_t transferred = 0;
    if (IsChannelOpen()) {
        // The count alone decides; the call's own verdict adds nothing.
        platform::ReadFile(m_handle, buffer, static_cast<std::uint32_t>(count), &transferred);
    }
    if (m_observer != nullptr) {
        m_observer->OnRead(buffer, transferred);
    }
    return transferred;
}

std::size_t Channel::ChannelWrite(const std::uint8_t* buffer, std::size_t count) {
    std::uint32_t transferred = 0;
    if (IsChannelOpen()) {
        platform::WriteFile(m_handle, buffer, static_cast<std::uint32_t>(count), &transferred);
    }
    if (m_observer != nullptr) {
        m_observer->OnWrite(buffer, transferred);
    }
    return transferred;
}

// A short read of 40 bytes returns 0 although the block may have been partly overwritten, so its
// contents mean nothing after a 0.
std::size_t Channel::ReadBlock(std::uint8_t* block) {
    return ChannelRead(block, kBlockSize) == kBlockSize ? kBlockSize : 0;
}

namespace {

template <typename Buffer, typename Move>
std::size_t Sliced(Buffer* buffer, std::size_t n, Move move) {
    // Rounds up to whole 4-byte words: 4097 becomes 4100, moved as slices of 4096 and 4. For n = 0
    // nothing moves.
    const std::size_t rounded = (n + 3) / 4 * 4;
    std::size_t done = 0;
    while (done < rounded) {
        const std::size_t slice = std::min(rounded - done, Channel::kSliceSize);
        if (move(buffer + done, slice) != slice) {
            // Everything still outstanding when the failing slice began counts as not moved.
            const std::size_t outstanding = rounded - done;
            // With n = 5000 and the second slice failing, 904 are outstanding and 4096 is
            // returned. With n = 5 and the first failing, 8 are outstanding; without the guard the
            // unsigned subtraction would wrap.
            return outstanding >= n ? 0 : n - outstanding;
        }
        done += slice;
    }
    return n;
}

}  // namespace

std::size_t Channel::ReadSliced(std::uint8_t* buffer, std::size_t n) {
    return Sliced(buffer, n, [this](std::uint8_t* p, std::size_t s) { return ChannelRead(p, s); });
}

std::size_t Channel::WriteSliced(const std::uint8_t* buffer, std::size_t n) {
    return Sliced(buffer, n,
                  [this](const std::uint8_t* p, std::size_t s) { return ChannelWrite(p, s); });
}

}  // namespace kemo
