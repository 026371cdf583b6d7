// SPDX-License-Identifier: MIT
#include "ReceiveBuffer.h"

#include <algorithm>

namespace kemo::recorder {

// Models a buffer's fill level only, storing no bytes. DrainUntil lowers the level by the time
// passed and Fill raises it, so the level is current only up to the last DrainUntil.
ReceiveBuffer::ReceiveBuffer(std::uint32_t capacity, std::uint32_t drainBytesPerMs,
                             std::uint32_t now)
    : m_capacity(capacity),
      m_drainBytesPerMs(std::max<std::uint32_t>(drainBytesPerMs, 1)),
      m_lastTick(now) {}

void ReceiveBuffer::DrainUntil(std::uint32_t now) {
    const std::uint32_t elapsed = now - m_lastTick;  // the tick wraps; the difference does not
    m_lastTick = now;
    // Widened to 64 bits so a long pause cannot overflow: 100 ms at 500 bytes per ms drains 50000.
    const std::uint64_t drained = static_cast<std::uint64_t>(elapsed) * m_drainBytesPerMs;
    m_filled = drained >= m_filled ? 0 : m_filled - drained;
}

bool ReceiveBuffer::Fill(std::size_t n) {
    if (m_capacity == 0) {
        return true;
    }
    const bool fits = n <= FreeBytes();
    // Clamping keeps the subtraction in FreeBytes from going below zero.
    m_filled = std::min<std::uint64_t>(m_capacity, m_filled + n);
    return fits;
}

std::uint32_t ReceiveBuffer::FreeBytes() const {
    if (m_capacity == 0) {
        return kUnboundedFree;
    }
    return static_cast<std::uint32_t>(m_capacity - m_filled);
}

}  // namespace kemo::recorder
