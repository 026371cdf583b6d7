// SPDX-License-Identifier: MIT
#pragma once

// What the recorder has ready for the host: whole blocks of replies and data, in order, each
// readable from its ready tick on.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kemo::recorder {

class OutputQueue {
public:
    void Push(std::vector<std::uint8_t> bytes, std::uint32_t readyTick);
    bool IsEmpty() const { return m_messages.empty(); }
    // True when something is queued that may not be read yet.
    bool IsHeldBack(std::uint32_t now) const;
    // Copies up to n readable bytes; returns how many.
    std::size_t Take(std::uint8_t* out, std::size_t n, std::uint32_t now);
    void Clear() { m_messages.clear(); }

private:
    struct Message {
        std::vector<std::uint8_t> bytes;
        std::size_t readOffset = 0;
        std::uint32_t readyTick = 0;
    };
    static bool IsReady(const Message& message, std::uint32_t now);

    std::deque<Message> m_messages;
};

}  // namespace kemo::recorder
