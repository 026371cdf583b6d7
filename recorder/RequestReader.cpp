// SPDX-License-Identifier: MIT
#include "RequestReader.h"

#include <span>

#include "RecorderWire.h"

namespace kemo::recorder {

// Builds a request from blocks fed one at a time. The first block supplies the header fields and
// the number of blocks to expect, later ones are appended, and Finish checks the sum and cuts out
// the payload. An empty m_blocks means a header is due, and the same Request must be passed until
// the verdict, because Finish reads its length.
FrameVerdict RequestReader::Feed(const std::uint8_t* block, Request& request) {
    if (!m_blocks.empty()) {
        m_blocks.insert(m_blocks.end(), block, block + wire::kBlockBytes);
        return m_blocks.size() / wire::kBlockBytes < m_expectedBlocks ? FrameVerdict::NeedMore
                                                                      : Finish(request);
    }
    const std::uint32_t commandWord = wire::LoadWord(block);
    if ((commandWord >> 16) != wire::kMagic || ((commandWord >> 8) & 0xFFu) != 0x01u) {
        return FrameVerdict::NotHeader;
    }
    request = Request{};
    request.commandWord = commandWord;
    request.checkWord = wire::LoadWord(block + 4);
    request.length = wire::LoadWord(block + 8);
    request.value = wire::LoadWord(block + 12);
    request.commandClass = static_cast<std::uint8_t>(commandWord & 0xC0u);
    request.code = static_cast<std::uint8_t>(commandWord & 0x3Fu);
    // Refusing before m_blocks is filled lets the next block be read as a header. The length limit
    // also bounds the gathering: 1024 bytes make 17 blocks.
    if (request.commandClass == 0xC0u || request.checkWord != wire::CheckWord(commandWord) ||
        request.length > wire::kMaxRequestPayload) {
        return FrameVerdict::Refused;
    }
    m_expectedBlocks = wire::MessageBlocks(request.length);
    m_blocks.assign(block, block + wire::kBlockBytes);
    return m_expectedBlocks > 1 ? FrameVerdict::NeedMore : Finish(request);
}

FrameVerdict RequestReader::Finish(Request& request) {
    const std::vector<std::uint8_t> blocks = std::move(m_blocks);
    // Emptied before the checksum test, so the reader starts afresh whichever verdict follows.
    m_blocks.clear();
    const std::size_t checksumAt = wire::kHeaderBytes + 4 * wire::WordCount(request.length);
    const std::uint32_t expected =
        wire::WordSum(std::span<const std::uint8_t>(blocks.data(), checksumAt));
    if (wire::LoadWord(blocks.data() + checksumAt) != expected) {
        return FrameVerdict::Refused;
    }
    // Takes the exact length without padding: 5 bytes, though the sum covered two words.
    request.payload.assign(blocks.begin() + wire::kHeaderBytes,
                           blocks.begin() + wire::kHeaderBytes + request.length);
    return FrameVerdict::Complete;
}

}  // namespace kemo::recorder
