// SPDX-License-Identifier: MIT
#include "platform/usb/UsbLocation.h"

#include <gtest/gtest.h>

#include <array>

namespace usb {
namespace {

// Pins the text that names a USB socket: the bus number, then the ports along the way joined by
// dots, with nothing after the bus when there are no ports.
TEST(UsbLocation, NamesBusAndPortPath) {
    const std::array<std::uint8_t, 1> direct{2};
    EXPECT_EQ(FormatUsbLocation(3, direct), "usb-3-2");
    const std::array<std::uint8_t, 3> behindHubs{2, 1, 4};
    EXPECT_EQ(FormatUsbLocation(3, behindHubs), "usb-3-2.1.4");
}

TEST(UsbLocation, TellsSocketsApart) {
    const std::array<std::uint8_t, 2> first{1, 2};
    const std::array<std::uint8_t, 2> second{1, 3};
    EXPECT_NE(FormatUsbLocation(1, first), FormatUsbLocation(1, second));
    // Bus 1 port 12 and bus 11 port 2 must not read alike.
    const std::array<std::uint8_t, 1> twelve{12};
    const std::array<std::uint8_t, 1> two{2};
    // Without a separator between bus and port, both would end in 112.
    EXPECT_NE(FormatUsbLocation(1, twelve), FormatUsbLocation(11, two));
}

TEST(UsbLocation, RootDeviceHasOnlyItsBus) {
    EXPECT_EQ(FormatUsbLocation(4, {}), "usb-4");
}

}  // namespace
}  // namespace usb
