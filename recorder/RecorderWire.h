// SPDX-License-Identifier: MIT
#pragma once

// The recorder's own view of the wire: block size, command words, status blocks and message
// framing. All words are 32-bit little-endian.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "link/SharedConstants.h"

namespace kemo::recorder::wire {

inline constexpr std::size_t kBlockBytes = 64;
inline constexpr std::size_t kHeaderBytes = 16;
inline constexpr std::uint32_t kMagic = 0xCD75u;
inline constexpr std::uint32_t kCommandBase = 0xCD750100u;
inline constexpr std::uint32_t kMaxRequestPayload = 1024;

inline constexpr std::uint8_t kClassTransfer = 0x00;
inline constexpr std::uint8_t kClassDevice = 0x40;
inline constexpr std::uint8_t kClassFileSystem = 0x80;

inline constexpr std::uint8_t kCodeNextChunk = 5;  // transfer class

inline constexpr std::uint8_t kCodeHandshake = 0;  // device class
inline constexpr std::uint8_t kCodeDeviceInfo = 1;
inline constexpr std::uint8_t kCodeFirmware = 7;
inline constexpr std::uint8_t kCodeDeviceState = 12;

inline constexpr std::uint8_t kCodeDriveInfo = 0;  // file system class
inline constexpr std::uint8_t kCodeFormat = 1;
inline constexpr std::uint8_t kCodeListing = 3;
inline constexpr std::uint8_t kCodeMakeFolder = 4;
inline constexpr std::uint8_t kCodeDeleteFolder = 5;
inline constexpr std::uint8_t kCodeRename = 6;
inline constexpr std::uint8_t kCodeDownload = 7;
inline constexpr std::uint8_t kCodeUpload = 8;
inline constexpr std::uint8_t kCodeDeleteFile = 9;

inline constexpr std::uint8_t kStateIdle = 0;
inline constexpr std::uint8_t kStateBusy = 1;
inline constexpr std::uint8_t kStateTransfer = 3;

constexpr std::uint32_t CommandWord(std::uint8_t cls, std::uint8_t code) {
    return kCommandBase | cls | (code & 0x3Fu);
}
constexpr std::uint32_t CheckWord(std::uint32_t commandWord) {
    return commandWord ^ kCheckWordMask;
}

constexpr std::uint64_t WordCount(std::uint64_t bytes) {
    return (bytes + 3) / 4;
}
// Blocks of a framed message with a payload of `length` bytes (header, payload, checksum).
constexpr std::uint64_t MessageBlocks(std::uint64_t length) {
    return (WordCount(length) + 20) / 16;
}
// Bytes of a raw data stream of `size` bytes: the words, their checksum word, whole blocks.
constexpr std::uint64_t DataStreamBytes(std::uint64_t size) {
    return (WordCount(size) + 1 + 15) / 16 * kBlockBytes;
}

static_assert(MessageBlocks(0) == 1 && MessageBlocks(44) == 1 && MessageBlocks(45) == 2);
static_assert(DataStreamBytes(100) == 128 && DataStreamBytes(60) == 64);

std::uint32_t LoadWord(const std::uint8_t* p);
void StoreWord(std::uint8_t* p, std::uint32_t word);

// Sum modulo 2^32 of the words of `bytes`, the last one zero-padded.
std::uint32_t WordSum(std::span<const std::uint8_t> bytes);

// A framed message: header words, payload, checksum word, zero-filled to whole blocks.
std::vector<std::uint8_t> FrameMessage(std::uint32_t commandWord, std::uint32_t checkWord,
                                       std::uint32_t value, std::span<const std::uint8_t> payload);

// Raw data followed by its checksum word, zero-filled to whole blocks.
std::vector<std::uint8_t> FrameData(std::span<const std::uint8_t> data);

std::vector<std::uint8_t> StatusBlock(std::uint8_t state, std::uint32_t bufferCount);

}  // namespace kemo::recorder::wire
