// SPDX-License-Identifier: MIT
#include "UsbLocation.h"

namespace usb {

// Joins bus and ports, with a dash before the first port and dots between later ones; without
// ports only the bus remains.
std::string FormatUsbLocation(std::uint8_t busNumber, std::span<const std::uint8_t> portNumbers) {
    std::string location = "usb-" + std::to_string(busNumber);
    char separator = '-';
    for (const std::uint8_t port : portNumbers) {
        location += separator;
        location += std::to_string(port);
        separator = '.';
    }
    return location;
}

}  // namespace usb
