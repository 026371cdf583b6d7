// SPDX-License-Identifier: MIT
#pragma once

// Gathers the blocks of one request and checks its frame: magic, class, check word, length
// and checksum.

#include <cstdint>
#include <vector>

namespace kemo::recorder {

struct Request {
    std::uint32_t commandWord = 0;
    std::uint32_t checkWord = 0;
    std::uint32_t length = 0;
    std::uint32_t value = 0;
    std::uint8_t commandClass = 0;
    std::uint8_t code = 0;
    std::vector<std::uint8_t> payload;
};

enum class FrameVerdict {
    NotHeader,  // not addressed to the recorder at all: dropped
    Refused,    // a header that does not hold; the request's words are in the Request
    NeedMore,   // more blocks of this request to come
    Complete,
};

class RequestReader {
public:
    // Takes one 64-byte block.
    FrameVerdict Feed(const std::uint8_t* block, Request& request);
    bool IsCollecting() const { return !m_blocks.empty(); }

private:
    FrameVerdict Finish(Request& request);

    std::vector<std::uint8_t> m_blocks;
    std::uint64_t m_expectedBlocks = 0;
};

}  // namespace kemo::recorder
