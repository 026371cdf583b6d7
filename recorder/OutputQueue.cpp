// SPDX-License-Identifier: MIT
#include "OutputQueue.h"

#include <algorithm>
#include <cstring>

namespace kemo::recorder {

// Hands out queued messages as one byte stream in push order. Push appends at the back, and Take
// copies from the front, keeping in readOffset how far a partly read message got and dropping it
// once used up. The front's ready tick gates everything behind it.
bool OutputQueue::IsReady(const Message& message, std::uint32_t now) {
    // Compared as a signed distance so the wrap of the tick count does no harm.
    return static_cast<std::int32_t>(now - message.readyTick) >= 0;
}

void OutputQueue::Push(std::vector<std::uint8_t> bytes, std::uint32_t readyTick) {
    if (!bytes.empty()) {
        m_messages.push_back({std::move(bytes), 0, readyTick});
    }
}

bool OutputQueue::IsHeldBack(std::uint32_t now) const {
    return !m_messages.empty() && !IsReady(m_messages.front(), now);
}

std::size_t OutputQueue::Take(std::uint8_t* out, std::size_t n, std::uint32_t now) {
    std::size_t taken = 0;
    // One call can span several messages, but a later one that is ready still waits behind a front
    // that is not.
    while (taken < n && !m_messages.empty() && IsReady(m_messages.front(), now)) {
        Message& front = m_messages.front();
        const std::size_t chunk = std::min(n - taken, front.bytes.size() - front.readOffset);
        std::memcpy(out + taken, front.bytes.data() + front.readOffset, chunk);
        front.readOffset += chunk;
        taken += chunk;
        if (front.readOffset == front.bytes.size()) {
            m_messages.pop_front();
        }
    }
    return taken;
}

}  // namespace kemo::recorder
