// SPDX-License-Identifier: MIT
#pragma once

// The recorder's download buffer: bytes from the host fill it, storage drains it at a fixed
// rate on the platform clock. Writing more than it has room for is an overflow.

#include <cstddef>
#include <cstdint>

namespace kemo::recorder {

class ReceiveBuffer {
public:
    // The free count reported while receiving into a buffer without a limit (firmware).
    static constexpr std::uint32_t kUnboundedFree = 0x40000000u;

    // capacity 0 means no limit.
    ReceiveBuffer(std::uint32_t capacity, std::uint32_t drainBytesPerMs, std::uint32_t now);

    void DrainUntil(std::uint32_t now);
    // Returns false when the bytes did not fit (they count as filling it up).
    bool Fill(std::size_t n);

    std::uint32_t FreeBytes() const;
    bool IsEmpty() const { return m_filled == 0; }

private:
    std::uint32_t m_capacity;
    std::uint32_t m_drainBytesPerMs;
    std::uint32_t m_lastTick;
    std::uint64_t m_filled = 0;
};

}  // namespace kemo::recorder
