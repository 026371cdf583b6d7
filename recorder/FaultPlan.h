// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace kemo::recorder {

// Faults a test arms on an emulated recorder. Block numbers count the 64-byte blocks the
// recorder sends to the host (replies, continuation blocks and status blocks alike), from 1,
// counted from the moment the fault is armed.
struct FaultPlan {
    std::optional<std::uint32_t> dropBlock;     // that block is never delivered (a short read)
    std::optional<std::uint32_t> corruptBlock;  // one payload byte of that block is flipped
    std::optional<std::uint32_t> delayBlockMs;  // replies become readable only this long after
                                                // the request (busy status meanwhile)
    bool stayBusy = false;                      // every status block reports busy
    bool stopAnswering = false;                 // reads deliver nothing at all
    std::optional<std::uint64_t> unplugAfterBytes;  // bytes moved (both ways) before it vanishes
    bool wrongCheckWord = false;                // replies carry a check word that does not match
    std::optional<std::uint32_t> failResult;    // next command's reply carries this result word
};

}  // namespace kemo::recorder
