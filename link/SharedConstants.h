// SPDX-License-Identifier: MIT
#pragma once

// The values program and recorder firmware must both know. Nothing else is shared between
// the link and the recorder's side: each defines the wire for itself, as program and firmware
// do, so that the emulated recorder stays an independent peer; a test holds the two
// definitions against each other.

#include <array>
#include <cstdint>

namespace kemo {

// Check word = command word XOR this mask.
inline constexpr std::uint32_t kCheckWordMask = 0x5A3C96E1u;

// The handshake request's five words; the recorder answers with their complements.
inline constexpr std::array<std::uint32_t, 5> kHandshakeWords = {
    0x4B454D4Fu, 0x0000C0DEu, 0x13579BDFu, 0x2468ACE0u, 0x00640102u};

}  // namespace kemo
