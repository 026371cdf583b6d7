// SPDX-License-Identifier: MIT
#include "platform/usb/LibusbBackend.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <memory>
#include <string>

namespace usb {
namespace {

// Exercises how the libusb backend is created, started and serviced, first with init functions
// passed to Create in place of the real one, then with the machine's library. A failed creation
// shows as a null pointer with the reason in whyNot, and the tests on the real library skip in
// that case. Start comes before Service, because it hands over the arrival and removal callbacks.
int InitFailsWithoutUsb(libusb_context** /*context*/) {
    return LIBUSB_ERROR_NOT_FOUND;
}

int InitSucceedsWithoutContext(libusb_context** context) {
    *context = nullptr;
    return LIBUSB_SUCCESS;
}

TEST(LibusbBackend, FailingInitGivesNoBackendAndAReason) {
    std::string whyNot;
    const auto backend = LibusbBackend::Create({{0x1209, 0x000A}}, whyNot, &InitFailsWithoutUsb);
    EXPECT_EQ(backend, nullptr);
    EXPECT_NE(whyNot.find("USB is not available"), std::string::npos) << whyNot;
    // The expected text is asked of libusb itself, so the test does not depend on how the library
    // words the error.
    EXPECT_NE(whyNot.find(libusb_strerror(LIBUSB_ERROR_NOT_FOUND)), std::string::npos) << whyNot;
}

TEST(LibusbBackend, InitWithoutContextGivesNoBackend) {
    std::string whyNot;
    // A success code alone is not enough. libusb reads a null context as its default one, so going
    // on here would use a context the backend never created.
    const auto backend =
        LibusbBackend::Create({{0x1209, 0x000A}}, whyNot, &InitSucceedsWithoutContext);
    EXPECT_EQ(backend, nullptr);
    EXPECT_FALSE(whyNot.empty());
}

// Against the machine's real libusb. Vendor id 0 is assigned to no one, so no device here
// matches, with or without USB hardware.
TEST(LibusbBackend, NoMatchingDeviceGivesNoArrivals) {
    std::string whyNot;
    const auto backend = LibusbBackend::Create({{0x0000, 0x0000}}, whyNot);
    if (!backend) {
        GTEST_SKIP() << "libusb cannot start here: " << whyNot;
    }
    EXPECT_TRUE(whyNot.empty());
    int arrivals = 0;
    int removals = 0;
    backend->Start([&](std::shared_ptr<UsbDevice>) { ++arrivals; },
                   [&](const std::shared_ptr<UsbDevice>&) { ++removals; });
    // The counters are read after Start and three Service calls, so a callback made from either
    // would be noticed.
    for (int i = 0; i < 3; ++i) {
        backend->Service(0);
    }
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(removals, 0);
}

TEST(LibusbBackend, WatchesHotplugWhereLibusbOffersIt) {
    std::string whyNot;
    const auto backend = LibusbBackend::Create({{0x0000, 0x0000}}, whyNot);
    if (!backend) {
        GTEST_SKIP() << "libusb cannot start here: " << whyNot;
    }
    // Before Start the answer has to be false even where libusb supports hotplug.
    EXPECT_FALSE(backend->WatchesHotplug());
    backend->Start([](std::shared_ptr<UsbDevice>) {}, [](const std::shared_ptr<UsbDevice>&) {});
    EXPECT_EQ(backend->WatchesHotplug(), libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0);
}

}  // namespace
}  // namespace usb
