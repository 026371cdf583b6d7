// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "FakeDevice.h"
#include "link/DeviceLink.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"

namespace kemo::test {

// Every link test runs on the virtual clock against a scripted device, and leaves the one
// process-wide link closed and idle for the next test.
class LinkTest : public ::testing::Test {
protected:
    void TearDown() override {
        TheDeviceLink().EndTransfer();
        TheDeviceLink().channel().CloseChannel();
        EXPECT_EQ(platform::OpenHandleCount(), 0u) << "a test leaked a device handle";
    }

    FakeDevice& device() { return *m_fake.device; }
    std::uint32_t Now() const { return m_clock.Now(); }
    void Advance(std::uint32_t ms) { m_clock.Advance(ms); }

    platform::ScopedVirtualClock m_clock;
    AttachedFake m_fake;
};

}  // namespace kemo::test
