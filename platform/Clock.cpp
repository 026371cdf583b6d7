// SPDX-License-Identifier: MIT
#include "Clock.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <thread>

namespace platform {
namespace {

std::atomic<bool> g_virtualActive{false};
std::atomic<std::uint32_t> g_virtualTick{0};

std::uint32_t RealTick() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start).count();
    // A non-zero origin keeps "start time 0" from looking special to callers.
    return static_cast<std::uint32_t>(elapsed + 1000);
}

}  // namespace

std::uint32_t TickCount() {
    return g_virtualActive.load() ? g_virtualTick.load() : RealTick();
}

std::uint64_t MicroTime() {
    if (g_virtualActive.load()) {
        return static_cast<std::uint64_t>(g_virtualTick.load()) * 1000;
    }
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<std::uint64_t>(
               duration_cast<microseconds>(steady_clock::now() - start).count()) +
           1'000'000;
}

void PauseBriefly() {
    if (g_virtualActive.load()) {
        g_virtualTick.fetch_add(1);
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
}

void SleepMs(std::uint32_t milliseconds) {
    if (g_virtualActive.load()) {
        g_virtualTick.fetch_add(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ScopedVirtualClock::ScopedVirtualClock(std::uint32_t startTick) {
    [[maybe_unused]] const bool wasActive = g_virtualActive.exchange(true);
    assert(!wasActive && "one virtual clock at a time");
    g_virtualTick.store(startTick);
}

ScopedVirtualClock::~ScopedVirtualClock() {
    g_virtualActive.store(false);
}

void ScopedVirtualClock::Advance(std::uint32_t milliseconds) {
    g_virtualTick.fetch_add(milliseconds);
}

std::uint32_t ScopedVirtualClock::Now() const {
    return g_virtualTick.load();
}

}  // namespace platform
