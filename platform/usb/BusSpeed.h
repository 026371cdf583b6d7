// SPDX-License-Identifier: MIT
#pragma once

// What a USB 2.0 port of a given speed allows bulk transfers: packets per (micro)frame, and
// at least one (micro)frame for every transfer, since a host controller reports completions
// only at frame boundaries.

#include <cstddef>
#include <cstdint>

namespace usb {

enum class BusSpeed {
    Full,       // 12 Mbit/s: at most 19 bulk packets of 64 bytes per 1 ms frame
    High,       // 480 Mbit/s: at most 13 bulk packets of 512 bytes per 125 us microframe
    Unlimited,  // transfers complete as soon as the device answers
};

// One (micro)frame in microseconds (0 when unlimited).
std::uint32_t FrameMicros(BusSpeed speed);
// The most bulk data the port carries per second (0 when unlimited).
std::uint64_t BulkLimitBytesPerSecond(BusSpeed speed);
// Bus time a bulk transfer of n bytes takes: its packets at the port's packet rate, and never
// less than one (micro)frame.
std::uint64_t BulkTransferMicros(BusSpeed speed, std::size_t n);

}  // namespace usb
