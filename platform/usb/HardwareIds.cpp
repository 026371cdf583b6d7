// SPDX-License-Identifier: MIT
#include "HardwareIds.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace usb {
namespace {

// Converts USB vendor and product ids to and from their hardware id text and tests devices against
// a set of such pairs. ParseHardwareId consumes the text from the front, one prefix or number at a
// time, and gives up at the first mismatch. HardwareIdFilter sorts its pairs once so that each
// lookup can be a binary search.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::toupper(a) != std::toupper(b)) {
            return false;
        }
    }
    return true;
}

// Exactly four hex digits at the front of text.
std::optional<std::uint16_t> ReadHex4(std::string_view text) {
    if (text.size() < 4) {
        return std::nullopt;
    }
    std::uint16_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) {
            return std::nullopt;
        }
        const int digit = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
        // Shifts in one hex digit per round: "1209" runs through 1, 0x12, 0x120 and 0x1209. Four
        // digits just fill 16 bits.
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

}  // namespace

std::string FormatHardwareId(std::uint16_t vendorId, std::uint16_t productId) {
    char text[32];
    // The text is 21 characters long, so it fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X", vendorId, productId);
    return text;
}

std::optional<UsbIdPair> ParseHardwareId(std::string_view text) {
    constexpr std::string_view kVendorPrefix = "USB\\VID_";
    constexpr std::string_view kProductPrefix = "&PID_";
    if (!StartsWithNoCase(text, kVendorPrefix)) {
        return std::nullopt;
    }
    text.remove_prefix(kVendorPrefix.size());
    const auto vendor = ReadHex4(text);
    if (!vendor) {
        return std::nullopt;
    }
    text.remove_prefix(4);
    if (!StartsWithNoCase(text, kProductPrefix)) {
        return std::nullopt;
    }
    text.remove_prefix(kProductPrefix.size());
    const auto product = ReadHex4(text);
    if (!product) {
        return std::nullopt;
    }
    text.remove_prefix(4);
    // Rejects a longer number: "PID_000A1" leaves "1" here, while "&REV_0100" may follow.
    if (!text.empty() && text.front() != '&') {
        return std::nullopt;
    }
    return UsbIdPair{*vendor, *product};
}

HardwareIdFilter::HardwareIdFilter(std::vector<UsbIdPair> ids) : ids_(std::move(ids)) {
    // Matches relies on this order; duplicates become neighbours and unique can drop them.
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
}

bool HardwareIdFilter::Matches(std::uint16_t vendorId, std::uint16_t productId) const {
    return std::binary_search(ids_.begin(), ids_.end(), UsbIdPair{vendorId, productId});
}

}  // namespace usb
