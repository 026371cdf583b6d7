// SPDX-License-Identifier: MIT
#pragma once

// The speed of a running transfer, averaged over its last few seconds, and the time it still
// needs at that speed. Fed the running byte count and the tick it was seen at; it reads no
// clock itself, so the window and the command-line tool share it and tests set the time.

#include <cstdint>
#include <deque>
#include <optional>

namespace kemo {

class TransferRate {
public:
    static constexpr std::uint32_t kDefaultWindowMs = 3000;
    // Below this span a speed would mostly measure the first chunk's luck.
    static constexpr std::uint32_t kMinimumSpanMs = 500;

    explicit TransferRate(std::uint32_t windowMs = kDefaultWindowMs);

    // `done` is the bytes moved so far (never less than before); `tick` in milliseconds,
    // wrapping at 2^32 as the platform's tick count does.
    void Add(std::uint32_t tick, std::uint64_t done);
    void Reset();

    // Bytes per second over the window; none until at least kMinimumSpanMs were seen.
    std::optional<std::uint64_t> BytesPerSecond() const;
    // Whole seconds (rounded up) until `total` at the current speed; none without a speed or
    // while nothing moves.
    std::optional<std::uint64_t> SecondsLeft(std::uint64_t total) const;

private:
    struct Sample {
        std::uint32_t tick;
        std::uint64_t done;
    };
    std::uint32_t m_windowMs;
    std::deque<Sample> m_samples;  // oldest first; the first one at or before the window start
};

}  // namespace kemo
