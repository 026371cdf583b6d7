// SPDX-License-Identifier: MIT
#pragma once

// The (vendor id, product id) pairs a driver binds to, their "USB\VID_xxxx&PID_xxxx" text
// form, and the test whether a device is one of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace usb {

using UsbIdPair = std::pair<std::uint16_t, std::uint16_t>;  // vendor id, product id

// "USB\VID_1209&PID_000A": upper-case hex, four digits each.
std::string FormatHardwareId(std::uint16_t vendorId, std::uint16_t productId);

// Reads "USB\VID_xxxx&PID_xxxx" in any letter case. Whatever follows after a further '&'
// ("&REV_0100", "&MI_00") narrows the id further and is ignored here.
std::optional<UsbIdPair> ParseHardwareId(std::string_view text);

// The set of devices a backend binds. Empty binds nothing.
class HardwareIdFilter {
public:
    explicit HardwareIdFilter(std::vector<UsbIdPair> ids);

    bool Matches(std::uint16_t vendorId, std::uint16_t productId) const;
    bool Empty() const { return ids_.empty(); }

private:
    std::vector<UsbIdPair> ids_;  // sorted, unique
};

}  // namespace usb
