// SPDX-License-Identifier: MIT
#pragma once

// Block layout (all words 32-bit little-endian):
//   header: [0] command word = 0xCD75'01'(class|code)  [1] check word  [2] length  [3] value
//           [4..15] first 48 payload bytes; payload continues in further blocks, then the
//           checksum word (sum of the W+4 preceding words, W = ceil(length/4)); zero-filled.
//   status: [0] 0xCD7501'state  [4] buffer count (bytes 16-19)

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SharedConstants.h"

namespace kemo::wire {

static_assert(std::endian::native == std::endian::little, "the wire is little-endian");

inline constexpr std::size_t kBlockSize = 64;
inline constexpr std::size_t kSliceSize = 4096;
inline constexpr std::size_t kHeaderPayloadBytes = 48;

inline constexpr std::uint32_t kMagic = 0xCD75u;
inline constexpr std::uint32_t kStatusBase = 0xCD750100u;
inline constexpr std::uint32_t kStatusMask = 0xFFFFFF00u;

inline constexpr std::uint8_t kClassTransfer = 0x00;
inline constexpr std::uint8_t kClassDevice = 0x40;
inline constexpr std::uint8_t kClassFileSystem = 0x80;

// Codes within the classes.
inline constexpr std::uint8_t kCodeHandshake = 0;
inline constexpr std::uint8_t kCodeDeviceInfo = 1;
inline constexpr std::uint8_t kCodeFirmware = 7;
inline constexpr std::uint8_t kCodeDeviceState = 12;
inline constexpr std::uint8_t kCodeDriveInfo = 0;
inline constexpr std::uint8_t kCodeFormat = 1;
inline constexpr std::uint8_t kCodeListing = 3;
inline constexpr std::uint8_t kCodeMakeFolder = 4;
inline constexpr std::uint8_t kCodeDeleteFolder = 5;
inline constexpr std::uint8_t kCodeRename = 6;
inline constexpr std::uint8_t kCodeDownload = 7;
inline constexpr std::uint8_t kCodeUpload = 8;
inline constexpr std::uint8_t kCodeDeleteFile = 9;
inline constexpr std::uint8_t kCodeNextChunk = 5;

inline constexpr std::uint8_t kStateIdle = 0;
inline constexpr std::uint8_t kStateTransfer = 3;

constexpr std::uint32_t CommandWord(std::uint8_t cls, std::uint8_t code) {
    return (kMagic << 16) | 0x0100u | cls | (code & 0x3Fu);
}
constexpr std::uint32_t CheckWord(std::uint32_t commandWord) {
    return commandWord ^ kCheckWordMask;
}
constexpr bool IsStatusWord(std::uint32_t word) {
    return (word & kStatusMask) == kStatusBase;
}
constexpr std::uint8_t StateOf(std::uint32_t word) {
    return static_cast<std::uint8_t>(word);
}

constexpr std::size_t WordCount(std::size_t bytes) {
    return (bytes + 3) / 4;
}
// Blocks of a framed message whose payload is `length` bytes.
constexpr std::size_t MessageBlocks(std::size_t length) {
    return (WordCount(length) + 20) / 16;
}
constexpr std::size_t RoundUp(std::size_t n, std::size_t unit) {
    return (n + unit - 1) / unit * unit;
}

inline std::uint32_t LoadWord(const std::uint8_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;  // the hosts we build for are little-endian, as the wire is
}
inline void StoreWord(std::uint8_t* p, std::uint32_t w) {
    std::memcpy(p, &w, 4);
}

// Sum modulo 2^32 of `words` words starting at p.
inline std::uint32_t WordSum(const std::uint8_t* p, std::size_t words) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        sum += LoadWord(p + 4 * i);
    }
    return sum;
}

static_assert(CommandWord(kClassFileSystem, kCodeDownload) == 0xCD750187u);
static_assert(MessageBlocks(44) == 1 && MessageBlocks(45) == 2 && MessageBlocks(0) == 1);

}  // namespace kemo::wire
