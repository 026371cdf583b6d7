// SPDX-License-Identifier: MIT
#include "FaultTracker.h"

#include <algorithm>
#include <limits>

#include "RecorderWire.h"

namespace kemo::recorder {

// Turns the plan's relative counts into absolute positions in two running byte totals, sent and
// moved. When a counted fault differs from the value last seen, NoticeArming stores the current
// total as its base, and the other methods measure from there. A used one-shot fault clears its
// seen copy too, so arming the same number again counts as new.
void FaultTracker::NoticeArming() {
    // Rounded up to whole blocks: after 100 bytes, (100 + 63) / 64 gives 2, so block 1 of a new
    // fault starts at byte 128.
    const std::uint64_t blocksBegun = (m_sentBytes + wire::kBlockBytes - 1) / wire::kBlockBytes;
    if (m_plan.dropBlock != m_seenDrop) {
        m_seenDrop = m_plan.dropBlock;
        m_dropBase = blocksBegun;
    }
    if (m_plan.corruptBlock != m_seenCorrupt) {
        m_seenCorrupt = m_plan.corruptBlock;
        m_corruptBase = blocksBegun;
    }
    if (m_plan.unplugAfterBytes != m_seenUnplug) {
        m_seenUnplug = m_plan.unplugAfterBytes;
        m_unplugBase = m_movedBytes;
    }
}

std::uint64_t FaultTracker::BytesBeforeUnplug() const {
    if (!m_plan.unplugAfterBytes) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    const std::uint64_t limit = m_unplugBase + *m_plan.unplugAfterBytes;
    // A limit already passed gives 0 instead of wrapping to a huge unsigned number.
    return limit > m_movedBytes ? limit - m_movedBytes : 0;
}

std::uint64_t FaultTracker::BlockStart(std::uint64_t base, std::uint32_t number) {
    // Numbers count from 1; a 0 is treated as 1.
    return (base + std::max<std::uint32_t>(number, 1) - 1) * wire::kBlockBytes;
}

std::size_t FaultTracker::ApplyToDelivery(std::uint8_t* data, std::size_t n) {
    const std::uint64_t start = m_sentBytes;
    const std::uint64_t end = start + n;
    m_sentBytes = end;
    if (m_plan.dropBlock) {
        const std::uint64_t block = BlockStart(m_dropBase, *m_plan.dropBlock);
        if (block < end && block + wire::kBlockBytes > start) {
            m_plan.dropBlock.reset();
            m_seenDrop.reset();
            return 0;
        }
    }
    if (m_plan.corruptBlock) {
        const std::uint64_t at = BlockStart(m_corruptBase, *m_plan.corruptBlock) + 16;
        if (at >= start && at < end) {
            data[at - start] ^= 0xFF;
            m_plan.corruptBlock.reset();
            m_seenCorrupt.reset();
        }
    }
    return n;
}

std::optional<std::uint32_t> FaultTracker::TakeFailResult() {
    auto result = m_plan.failResult;
    m_plan.failResult.reset();
    return result;
}

}  // namespace kemo::recorder
