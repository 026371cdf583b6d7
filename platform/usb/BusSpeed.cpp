// SPDX-License-Identifier: MIT
#include "BusSpeed.h"

#include <algorithm>

namespace usb {
namespace {

// Turns a port speed into bulk-transfer arithmetic: the functions look up one row of limits and
// derive packet counts, throughput or bus time from it. Unlimited has no row, and the null lookup
// becomes 0, except in the packet count, which still needs a packet size.
struct BulkLimits {
    std::uint32_t frameMicros;
    std::uint32_t packetsPerFrame;
    std::uint32_t packetBytes;
};

constexpr BulkLimits kFull{1000, 19, 64};
constexpr BulkLimits kHigh{125, 13, 512};

const BulkLimits* LimitsOf(BusSpeed speed) {
    switch (speed) {
        case BusSpeed::Full:
            return &kFull;
        case BusSpeed::High:
            return &kHigh;
        case BusSpeed::Unlimited:
            break;
    }
    return nullptr;
}

}  // namespace

std::uint32_t FrameMicros(BusSpeed speed) {
    const BulkLimits* limits = LimitsOf(speed);
    return limits != nullptr ? limits->frameMicros : 0;
}

std::uint32_t PacketsPerFrame(BusSpeed speed) {
    const BulkLimits* limits = LimitsOf(speed);
    return limits != nullptr ? limits->packetsPerFrame : 0;
}

std::uint64_t BulkPackets(BusSpeed speed, std::size_t n) {
    const BulkLimits* limits = LimitsOf(speed);
    // Unlimited still counts in 512-byte packets, the same size as High.
    const std::uint64_t packetBytes = limits != nullptr ? limits->packetBytes : 512;
    return std::max<std::uint64_t>(1, (n + packetBytes - 1) / packetBytes);
}

std::uint64_t BulkLimitBytesPerSecond(BusSpeed speed) {
    const BulkLimits* limits = LimitsOf(speed);
    if (limits == nullptr) {
        return 0;
    }
    // Multiplying before dividing keeps precision: High gives 13 * 512 * 1,000,000 / 125 =
    // 53,248,000.
    return std::uint64_t{limits->packetsPerFrame} * limits->packetBytes * 1'000'000 /
           limits->frameMicros;
}

std::uint64_t BulkTransferMicros(BusSpeed speed, std::size_t n) {
    const BulkLimits* limits = LimitsOf(speed);
    if (limits == nullptr) {
        return 0;
    }
    const std::uint64_t perFrame = limits->packetsPerFrame;
    // Rounds up to whole frames before multiplying: 7000 bytes at High are 14 packets, so 2
    // microframes, 250 us.
    return (BulkPackets(speed, n) + perFrame - 1) / perFrame * limits->frameMicros;
}

}  // namespace usb
