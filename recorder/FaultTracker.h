// SPDX-License-Identifier: MIT
#pragma once

// Carries out an armed FaultPlan: notices when a counted fault is armed, counts the blocks
// and bytes from then on, and applies the faults to what the host receives.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "FaultPlan.h"

namespace kemo::recorder {

class FaultTracker {
public:
    FaultPlan& Plan() { return m_plan; }
    const FaultPlan& Plan() const { return m_plan; }

    // Called at the start of every host call, so arming counts from the call after it.
    void NoticeArming();

    // Bytes that may still move before the recorder vanishes.
    std::uint64_t BytesBeforeUnplug() const;
    void CountMoved(std::size_t n) { m_movedBytes += n; }

    // Applies drop and corruption to n bytes about to be delivered; returns how many the host
    // gets (0 when the delivery carried the dropped block: the whole delivery is lost).
    std::size_t ApplyToDelivery(std::uint8_t* data, std::size_t n);

    std::optional<std::uint32_t> TakeFailResult();

private:
    // Absolute stream offset of the start of block `number` counted from `base`.
    static std::uint64_t BlockStart(std::uint64_t base, std::uint32_t number);

    FaultPlan m_plan;
    std::optional<std::uint32_t> m_seenDrop;
    std::optional<std::uint32_t> m_seenCorrupt;
    std::optional<std::uint64_t> m_seenUnplug;
    std::uint64_t m_dropBase = 0;  // whole blocks begun before arming
    std::uint64_t m_corruptBase = 0;
    std::uint64_t m_unplugBase = 0;  // bytes moved before arming
    std::uint64_t m_sentBytes = 0;   // every byte handed out, dropped ones too
    std::uint64_t m_movedBytes = 0;  // both ways
};

}  // namespace kemo::recorder
