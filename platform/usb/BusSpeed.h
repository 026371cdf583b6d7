// SPDX-License-Identifier: MIT
#pragma once

// What a USB 2.0 port of a given speed allows bulk transfers: packets per (micro)frame, and
// whole (micro)frames for every transfer, since a host controller reports completions only
// at frame boundaries.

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
// Bulk packets one (micro)frame carries (0 when unlimited).
std::uint32_t PacketsPerFrame(BusSpeed speed);
// The packets of a bulk transfer of n bytes; a zero-length transfer is still one.
std::uint64_t BulkPackets(BusSpeed speed, std::size_t n);
// The most bulk data the port carries per second (0 when unlimited).
std::uint64_t BulkLimitBytesPerSecond(BusSpeed speed);
// Bus time a bulk transfer of n bytes submitted at the start of a (micro)frame takes: the
// whole frames its packets need.
std::uint64_t BulkTransferMicros(BusSpeed speed, std::size_t n);

}  // namespace usb
