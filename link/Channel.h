// SPDX-License-Identifier: MIT
#pragma once

// The raw byte channel to the recorder: finds the first present interface of the recorder's
// class, opens it, moves bytes with synchronous reads and writes, closes it. No protocol here.

#include <cstddef>
#include <cstdint>

namespace kemo {

// Sees every channel call; the trace of KEMO and kemoctl writes them out.
class ChannelObserver {
public:
    virtual ~ChannelObserver() = default;
    virtual void OnOpen(bool opened) = 0;
    virtual void OnClose() = 0;
    virtual void OnWrite(const std::uint8_t* data, std::size_t reported) = 0;
    virtual void OnRead(const std::uint8_t* data, std::size_t reported) = 0;
    virtual void OnReset(bool /*reset*/) {}
};

class Channel {
public:
    static constexpr std::size_t kBlockSize = 64;
    static constexpr std::size_t kSliceSize = 4096;

    Channel() = default;
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool OpenChannel();
    bool IsChannelOpen() const;
    // False when the channel is open on a device that has since been pulled.
    bool IsDeviceStillThere() const;
    // Whether an interface of the recorder's class is present now, open or not.
    static bool IsRecorderPresent();
    void CloseChannel();

    std::size_t ChannelRead(std::uint8_t* buffer, std::size_t count);
    std::size_t ChannelWrite(const std::uint8_t* buffer, std::size_t count);
    // 64 when exactly one block arrived, else 0.
    std::size_t ReadBlock(std::uint8_t* block);
    // n rounded up to 4 moves; the buffer must have room for the rounding. Returns n on
    // success, else the bytes moved before the failing slice.
    std::size_t ReadSliced(std::uint8_t* buffer, std::size_t n);
    std::size_t WriteSliced(const std::uint8_t* buffer, std::size_t n);
    // Resets the recorder's USB port through its driver; false when that failed.
    bool ResetPort();

    // Not owned; null to stop observing.
    void SetObserver(ChannelObserver* observer) { m_observer = observer; }

private:
    std::intptr_t m_handle = -1;
    ChannelObserver* m_observer = nullptr;
};

}  // namespace kemo
