// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps at 2^32 like the tick count the link expects.
std::uint32_t TickCount();

// Blocks the calling thread (or, on a virtual clock, just moves time on).
void SleepMs(std::uint32_t milliseconds);

// Microseconds on the same clock, for what is finer than a tick (bus time).
std::uint64_t MicroTime();

// Blocks until MicroTime reaches the given moment (on a virtual clock, moves time there).
void SleepUntilMicros(std::uint64_t micros);

// While alive, TickCount, MicroTime and the sleeps run on a virtual clock: sleeping costs no
// real time and time moves only when someone sleeps or calls Advance. Not nestable; one per
// process at a time.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(std::uint32_t startTick = 1000);
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;

    void Advance(std::uint32_t milliseconds);
    std::uint32_t Now() const;
};

}  // namespace platform
