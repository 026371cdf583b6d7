// SPDX-License-Identifier: MIT
#include "BusFrameSchedule.h"

#include <algorithm>

namespace usb {

std::uint64_t BusFrameSchedule::Reserve(std::uint64_t nowMicros, std::size_t n) {
    const std::uint64_t frame = FrameMicros(m_speed);
    if (frame == 0) {
        return nowMicros;
    }
    const std::uint64_t perFrame = PacketsPerFrame(m_speed);
    // The packet slots of the current frame that have gone by are lost to this transfer.
    const std::uint64_t slotNow = (nowMicros * perFrame + frame - 1) / frame;
    const std::uint64_t first = std::max(slotNow, m_nextSlot);
    m_nextSlot = first + BulkPackets(m_speed, n);
    const std::uint64_t firstFrame = first / perFrame;
    const std::uint64_t lastFrame = (m_nextSlot - 1) / perFrame;
    const std::uint64_t counted = std::max(firstFrame, m_framesCounted);
    if (lastFrame >= counted) {
        m_busyMicros += (lastFrame - counted + 1) * frame;
        m_framesCounted = lastFrame + 1;
    }
    return (lastFrame + 1) * frame;
}

}  // namespace usb
