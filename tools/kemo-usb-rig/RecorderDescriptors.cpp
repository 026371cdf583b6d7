// SPDX-License-Identifier: MIT
#include "RecorderDescriptors.h"

#include <cstdio>

namespace kemo::rig {
namespace {

// Builds the emulated recorder's USB descriptors byte by byte and turns bytes into hex text. The
// lengths and counts inside them are written by hand, so they must be kept in step with the bytes
// appended.
constexpr std::uint16_t kBulkPacketSize = 512;  // high speed

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    // USB sends the low byte first: 0x1209 becomes 09 12.
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutBulkEndpoint(std::vector<std::uint8_t>& out, std::uint8_t address) {
    // These four bytes, the two of the packet size and the closing 0 make up the 7 announced
    // first.
    out.insert(out.end(), {7, 5, address, 0x02});
    Put16(out, kBulkPacketSize);
    out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> RecorderDescriptors::Concatenated() const {
    std::vector<std::uint8_t> all = device;
    all.insert(all.end(), configuration.begin(), configuration.end());
    return all;
}

RecorderDescriptors MakeRecorderDescriptors(std::uint16_t vendorId, std::uint16_t productId) {
    RecorderDescriptors d;
    // The announced 18 is the sum of the pieces below: 2 + 2 + 4 + 2 + 2 + 2 + 4.
    d.device = {18, 1};
    Put16(d.device, 0x0200);                         // USB 2.0
    d.device.insert(d.device.end(), {0, 0, 0, 64});  // class per interface, EP0 of 64 bytes
    Put16(d.device, vendorId);
    Put16(d.device, productId);
    Put16(d.device, 0x0100);
    d.device.insert(d.device.end(), {0, 0, 0, 1});  // no strings, one configuration

    // The total of 32 covers the configuration, its interface and both endpoints. A further
    // endpoint would have to be added here and to the count of 2 in the interface.
    constexpr std::uint16_t kTotal = 9 + 9 + 7 + 7;
    d.configuration = {9, 2};
    Put16(d.configuration, kTotal);
    d.configuration.insert(d.configuration.end(), {1, kConfigurationValue, 0, 0x80, 50});
    d.configuration.insert(d.configuration.end(), {9, 4, kInterfaceNumber, 0, 2, 0xFF, 0, 0, 0});
    PutBulkEndpoint(d.configuration, kBulkIn);
    PutBulkEndpoint(d.configuration, kBulkOut);
    return d;
}

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // Two digits and the terminator; a byte of 10 gives "0a", so the digits of neighbouring
        // bytes never run together.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

}  // namespace kemo::rig
