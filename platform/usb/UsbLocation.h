// SPDX-License-Identifier: MIT
#pragma once

// Where a device sits on the host: its bus and the hub ports leading to it. Two identical
// recorders differ here, and the text stays the same while a device stays in its socket.

#include <cstdint>
#include <span>
#include <string>

namespace usb {

// "usb-3-2" for port 2 of bus 3, "usb-3-2.1" for port 1 of a hub there, as Linux names them.
std::string FormatUsbLocation(std::uint8_t busNumber, std::span<const std::uint8_t> portNumbers);

}  // namespace usb
