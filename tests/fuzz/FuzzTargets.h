// SPDX-License-Identifier: MIT
#pragma once

// What parses bytes from a device or a caller, fed with arbitrary bytes. Each target returns
// 0; a broken promise (a file touched outside the recorder's folder) aborts, and the
// sanitizers catch what reads or writes out of bounds. libFuzzer drives them where the
// compiler has it; the saved inputs replay through the same functions in every build.

#include <cstddef>
#include <cstdint>

namespace kemo::fuzz {

// The device listing parser: a 4-byte record count, then listing data.
int FuzzListing(const std::uint8_t* data, std::size_t size);

// The link's facade against a device whose every answer comes from the input: the first byte
// picks the request, the rest are the device's bytes, read after read.
int FuzzLinkReplies(const std::uint8_t* data, std::size_t size);

// The emulated recorder fed by a hostile PC: the input is what the host writes, between reads
// of the recorder's answers. Nothing outside the recorder's folder may change.
int FuzzRecorderRequests(const std::uint8_t* data, std::size_t size);

// kestrel on the device stack in front of a hostile device: the first byte is the length of
// the configuration descriptor that follows, the rest the device's IN packets.
int FuzzDriverDevice(const std::uint8_t* data, std::size_t size);

}  // namespace kemo::fuzz
