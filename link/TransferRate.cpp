// SPDX-License-Identifier: MIT
#include "TransferRate.h"

namespace kemo {

TransferRate::TransferRate(std::uint32_t windowMs) : m_windowMs(windowMs) {}

void TransferRate::Reset() {
    m_samples.clear();
}

void TransferRate::Add(std::uint32_t tick, std::uint64_t done) {
    if (!m_samples.empty() && done < m_samples.back().done) {
        m_samples.clear();  // a new count: what came before says nothing about it
    }
    m_samples.push_back({tick, done});
    // Keep one sample at or before the window's start, so the window is always full once the
    // transfer has run that long.
    while (m_samples.size() > 2 &&
           static_cast<std::uint32_t>(tick - m_samples[1].tick) >= m_windowMs) {
        m_samples.pop_front();
    }
}

std::optional<std::uint64_t> TransferRate::BytesPerSecond() const {
    if (m_samples.size() < 2) {
        return std::nullopt;
    }
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const std::uint32_t span = last.tick - first.tick;
    if (span < kMinimumSpanMs) {
        return std::nullopt;
    }
    const auto moved = static_cast<unsigned __int128>(last.done - first.done);
    return static_cast<std::uint64_t>(moved * 1000 / span);
}

std::optional<std::uint64_t> TransferRate::SecondsLeft(std::uint64_t total) const {
    const auto speed = BytesPerSecond();
    if (!speed || *speed == 0) {
        return std::nullopt;
    }
    const std::uint64_t done = m_samples.back().done;
    const std::uint64_t left = total > done ? total - done : 0;
    return (left + *speed - 1) / *speed;
}

}  // namespace kemo
