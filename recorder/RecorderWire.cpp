// SPDX-License-Identifier: MIT
#include "RecorderWire.h"

#include <cstring>

namespace kemo::recorder::wire {

// Converts words and payloads to the little-endian bytes of the wire. The framing functions size a
// zero-filled buffer first, copy the bytes in and put the WordSum checksum at the next word
// boundary, so padding needs no step of its own.
std::uint32_t LoadWord(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, 0x80 or more shifted by 24 would run
    // into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreWord(std::uint8_t* p, std::uint32_t word) {
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
    p[2] = static_cast<std::uint8_t>(word >> 16);
    p[3] = static_cast<std::uint8_t>(word >> 24);
}

std::uint32_t WordSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The shift restarts every four bytes: 01 02 03 04 05 gives 0x04030201 + 0x05 =
        // 0x04030206.
        sum += static_cast<std::uint32_t>(bytes[i]) << (8 * (i % 4));
    }
    return sum;
}

std::vector<std::uint8_t> FrameMessage(std::uint32_t commandWord, std::uint32_t checkWord,
                                       std::uint32_t value, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> message(MessageBlocks(payload.size()) * kBlockBytes, 0);
    StoreWord(message.data(), commandWord);
    StoreWord(message.data() + 4, checkWord);
    StoreWord(message.data() + 8, static_cast<std::uint32_t>(payload.size()));
    StoreWord(message.data() + 12, value);
    if (!payload.empty()) {
        std::memcpy(message.data() + kHeaderBytes, payload.data(), payload.size());
    }
    // A 45-byte payload takes 12 words, so the checksum lands at 16 + 48 = 64, the start of the
    // second block. The sum covers header and padding, so it is stored last.
    const std::size_t checksumAt = kHeaderBytes + 4 * WordCount(payload.size());
    StoreWord(message.data() + checksumAt,
              WordSum(std::span<const std::uint8_t>(message.data(), checksumAt)));
    return message;
}

std::vector<std::uint8_t> FrameData(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> framed(DataStreamBytes(data.size()), 0);
    if (!data.empty()) {
        std::memcpy(framed.data(), data.data(), data.size());
    }
    // For 100 bytes the checksum sits at offset 100 of 128.
    StoreWord(framed.data() + 4 * WordCount(data.size()), WordSum(data));
    return framed;
}

std::vector<std::uint8_t> StatusBlock(std::uint8_t state, std::uint32_t bufferCount) {
    std::vector<std::uint8_t> block(kBlockBytes, 0);
    StoreWord(block.data(), kCommandBase | state);
    StoreWord(block.data() + 16, bufferCount);
    return block;
}

}  // namespace kemo::recorder::wire
