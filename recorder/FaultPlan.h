// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace kemo::recorder {

// Faults a test arms on an emulated recorder, between host calls. Block numbers count the
// 64-byte blocks the recorder sends to the host (replies, continuation blocks and status
// blocks alike), from 1, counted from the moment the fault is armed; byte counts likewise.
// The one-shot faults (dropBlock, corruptBlock, failResult) clear themselves once used.
struct FaultPlan {
    // The read that would carry that block delivers 0 bytes, and what it would have carried
    // is gone (a failed bulk transfer loses all of it).
    std::optional<std::uint32_t> dropBlock;
    // Byte 16 of that block (the first payload byte) is flipped.
    std::optional<std::uint32_t> corruptBlock;
    // Replies and data become readable only this long after they are queued; status blocks
    // say busy meanwhile.
    std::optional<std::uint32_t> delayBlockMs;
    // Every read gets a busy status block; writes are taken and ignored, nothing completes.
    bool stayBusy = false;
    // Reads report no data at all; writes are taken and ignored.
    bool stopAnswering = false;
    // Writes are not taken: every bulk OUT transfer stays pending, as a stalled device's does.
    bool stopTakingData = false;
    // After this many bytes moved (both ways; a call crossing the line is cut short there)
    // the recorder is unplugged and every call finds it gone.
    std::optional<std::uint64_t> unplugAfterBytes;
    // Reply headers carry the expected check word XOR 1.
    bool wrongCheckWord = false;
    // The next reply that carries a result word (every reply but the handshake's) carries
    // this one instead, and the command behind it is not carried out: nothing changes on disk,
    // no transfer starts, a finishing download or image is dropped.
    std::optional<std::uint32_t> failResult;
};

}  // namespace kemo::recorder
