// SPDX-License-Identifier: MIT
#include "Clock.h"

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <thread>

namespace platform {
namespace {

// Serves ticks, microseconds and sleeps from one of two time sources, chosen on each call by a
// process-wide flag: the steady clock, counted from its first use here plus one second, or an
// atomic microsecond counter that sleeping moves forward. Ticks are the same microseconds divided
// by 1000, so both units stay on one scale. ScopedVirtualClock sets the flag and the counter's
// start value, and clears the flag when destroyed.
std::atomic<bool> g_virtualActive{false};
std::atomic<std::uint64_t> g_virtualMicros{0};

using Steady = std::chrono::steady_clock;

Steady::time_point Origin() {
    static const Steady::time_point origin = Steady::now();
    return origin;
}

// A non-zero origin keeps "start time 0" from looking special to callers.
constexpr std::uint64_t kOriginMicros = 1'000'000;

std::uint64_t RealMicros() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
               duration_cast<microseconds>(Steady::now() - Origin()).count()) +
           kOriginMicros;
}

}  // namespace

std::uint32_t TickCount() {
    if (g_virtualActive.load()) {
        return static_cast<std::uint32_t>(g_virtualMicros.load() / 1000);
    }
    return static_cast<std::uint32_t>(RealMicros() / 1000);
}

std::uint64_t MicroTime() {
    return g_virtualActive.load() ? g_virtualMicros.load() : RealMicros();
}

void SleepMs(std::uint32_t milliseconds) {
    if (g_virtualActive.load()) {
        g_virtualMicros.fetch_add(static_cast<std::uint64_t>(milliseconds) * 1000);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SleepUntilMicros(std::uint64_t micros) {
    if (g_virtualActive.load()) {
        // Time only moves forward: a failed exchange reloads now, and the loop ends once another
        // thread has already carried the counter to micros or past it.
        std::uint64_t now = g_virtualMicros.load();
        while (now < micros && !g_virtualMicros.compare_exchange_weak(now, micros)) {
        }
        return;
    }
    // Waits to a bus (micro)frame are a few hundred microseconds; the default timer slack of
    // 50 us would stretch each of them by a sizeable share.
    thread_local const bool precise = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    // The initializer runs once per thread, at its first real wait here; a refused prctl is
    // ignored.
    static_cast<void>(precise);
    // Undoes the offset RealMicros adds: 1,500,000 becomes Origin plus 500 ms. Moments below the
    // offset clamp to Origin, since the unsigned subtraction would otherwise wrap to a huge wait.
    const auto target =
        Origin() + std::chrono::microseconds(micros - std::min(micros, kOriginMicros));
    std::this_thread::sleep_until(target);
}

ScopedVirtualClock::ScopedVirtualClock(std::uint32_t startTick) {
    [[maybe_unused]] const bool wasActive = g_virtualActive.exchange(true);
    assert(!wasActive && "one virtual clock at a time");
    g_virtualMicros.store(static_cast<std::uint64_t>(startTick) * 1000);
}

ScopedVirtualClock::~ScopedVirtualClock() {
    g_virtualActive.store(false);
}

void ScopedVirtualClock::Advance(std::uint32_t milliseconds) {
    g_virtualMicros.fetch_add(static_cast<std::uint64_t>(milliseconds) * 1000);
}

std::uint32_t ScopedVirtualClock::Now() const {
    return static_cast<std::uint32_t>(g_virtualMicros.load() / 1000);
}

}  // namespace platform
