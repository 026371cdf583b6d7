// SPDX-License-Identifier: MIT
#include "link/TransferRate.h"

#include <gtest/gtest.h>

namespace kemo {
namespace {

// Feeds `bytesPerTick` every `tickMs` for `ticks` ticks, from `start` on.
void Feed(TransferRate& rate, std::uint32_t& tick, std::uint64_t& done, int ticks,
          std::uint32_t tickMs, std::uint64_t bytesPerTick) {
    // tick and done are moved on before each sample and handed back to the caller, so a second
    // call continues the same transfer. The starting sample has to be added by the caller.
    for (int i = 0; i < ticks; ++i) {
        tick += tickMs;
        done += bytesPerTick;
        rate.Add(tick, done);
    }
}

TEST(TransferRateTest, SaysNothingUntilHalfASecondWasSeen) {
    TransferRate rate;
    rate.Add(1000, 0);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
    rate.Add(1400, 40'000);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
    EXPECT_EQ(rate.SecondsLeft(1'000'000), std::nullopt);
    // Exactly 500 ms is enough: 50,000 bytes in half a second make 100,000 per second.
    rate.Add(1500, 50'000);
    EXPECT_EQ(rate.BytesPerSecond(), 100'000u);
}

TEST(TransferRateTest, AveragesOnlyTheLastSeconds) {
    TransferRate rate(3000);
    std::uint32_t tick = 5000;
    std::uint64_t done = 0;
    rate.Add(tick, done);
    Feed(rate, tick, done, 100, 100, 100'000);  // ten seconds at 1 MB/s
    EXPECT_EQ(rate.BytesPerSecond(), 1'000'000u);

    // Thirty ticks of 100 ms fill the 3000 ms window, so none of the fast samples may count any
    // more: 300,000 bytes over 3 s.
    Feed(rate, tick, done, 30, 100, 10'000);  // three seconds at 100 KB/s
    EXPECT_EQ(rate.BytesPerSecond(), 100'000u);
}

TEST(TransferRateTest, TimeLeftIsRoundedUpAndEndsAtZero) {
    TransferRate rate;
    rate.Add(0, 0);
    rate.Add(1000, 300'000);                     // 300 KB/s
    EXPECT_EQ(rate.SecondsLeft(1'000'000), 3u);  // 700 KB left: 2.33 s
    // 600,000 bytes left at 300,000 per second divide evenly, so nothing is rounded up.
    EXPECT_EQ(rate.SecondsLeft(900'000), 2u);
    EXPECT_EQ(rate.SecondsLeft(300'000), 0u);
    EXPECT_EQ(rate.SecondsLeft(100), 0u);  // a total below what moved is done
}

TEST(TransferRateTest, AStallHasNoTimeLeft) {
    TransferRate rate;
    rate.Add(0, 500);
    rate.Add(4000, 500);
    EXPECT_EQ(rate.BytesPerSecond(), 0u);
    // A rate of zero is a known rate, but no time can be derived from it.
    EXPECT_EQ(rate.SecondsLeft(1000), std::nullopt);
}

TEST(TransferRateTest, SurvivesTheTickCountWrapping) {
    TransferRate rate;
    // 512 ms before the wrap and 768 ms after it. Only an unsigned difference of the ticks gives
    // 1280.
    rate.Add(0xFFFFFE00u, 0);
    rate.Add(0x00000300u, 128'000);  // 1280 ms later
    EXPECT_EQ(rate.BytesPerSecond(), 100'000u);
}

TEST(TransferRateTest, StartsAgainWhenTheCountGoesBack) {
    TransferRate rate;
    rate.Add(0, 0);
    rate.Add(1000, 1'000'000);
    // A smaller total cannot belong to the same transfer, so the earlier samples are dropped and
    // this one alone gives no rate.
    rate.Add(1100, 10);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
    rate.Reset();
    rate.Add(2000, 0);
    rate.Add(3000, 50'000);
    EXPECT_EQ(rate.BytesPerSecond(), 50'000u);
}

}  // namespace
}  // namespace kemo
