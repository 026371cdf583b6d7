// SPDX-License-Identifier: MIT
#include "tools/kemoctl/ProgressBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Clock.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The last state of the line, as the terminal shows it after the carriage returns.
std::string LastLine(const std::string& written) {
    // Text without a carriage return is a single line and comes back whole; "\rA\rB" gives "B".
    const std::size_t start = written.rfind('\r');
    return start == std::string::npos ? written : written.substr(start + 1);
}

TEST(ProgressBarTest, ShowsTheSpeedAndTheTimeLeftOnTheClock) {
    // The test moves time itself with Advance, so the speeds and times below are exact numbers.
    platform::ScopedVirtualClock clock;
    std::ostringstream out;
    ProgressBar bar(out, true, "put");
    bar.Show(0, 1'024'000);
    EXPECT_THAT(LastLine(out.str()), Not(HasSubstr("/s"))) << "no speed before any time passed";

    clock.Advance(1000);
    bar.Show(102'400, 1'024'000);
    // 102400 bytes in one second is 100 KB/s, and the 921600 bytes still to go take 9 seconds at
    // that speed.
    EXPECT_THAT(LastLine(out.str()), HasSubstr(" 10% 102400/1024000 bytes  100 KB/s  0:09 left"));

    // Slower now: the figures follow within the next seconds, though the percent stays put.
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1000);
        bar.Show(102'400 + 1'024 * (i + 1), 1'024'000);
    }
    // 918528 bytes are left, which at 1024 bytes a second take 897 seconds, or 14:57. An average
    // since the start would be 105472 / 4, about 25 KB/s, so the speed has to come from recent
    // movement only.
    EXPECT_THAT(LastLine(out.str()), HasSubstr(" 10% 105472/1024000 bytes  1 KB/s  14:57 left"));
}

TEST(ProgressBarTest, AShorterLineCoversTheLongerOneBeforeIt) {
    platform::ScopedVirtualClock clock;
    std::ostringstream out;
    {
        // The inner block destroys the bar before the last check, so a newline written on
        // destruction counts too.
        ProgressBar bar(out, true, "get");
        bar.Show(0, 1'000'000);
        clock.Advance(1000);
        bar.Show(100'000, 1'000'000);  // with speed and time left
        const std::size_t longer = LastLine(out.str()).size();
        clock.Advance(1000);
        bar.Show(1'000'000, 1'000'000);
        // A carriage return moves the cursor back but erases nothing, so a shorter line would
        // leave the tail of the longer one on screen.
        EXPECT_GE(LastLine(out.str()).size(), longer);
    }
    EXPECT_THAT(out.str(), EndsWith("\n"));
}

TEST(ProgressBarTest, DrawsNothingWhenNotOnATerminal) {
    platform::ScopedVirtualClock clock;
    std::ostringstream out;
    {
        // The second argument says whether the output is a terminal. The check comes after the bar
        // is destroyed, so a closing newline is ruled out as well.
        ProgressBar bar(out, false, "put");
        bar.Show(0, 100);
        clock.Advance(1000);
        bar.Show(50, 100);
    }
    EXPECT_EQ(out.str(), "");
}

TEST(ProgressBarTest, RatesAndTimesReadAsTheWindowWritesThem) {
    // Units change at powers of 1024. 1'048'575 is one byte short of a megabyte and reads 1023
    // KB/s, so kilobytes are cut, not rounded; 1'572'864 is 1.5 times 1'048'576, and megabytes
    // show one decimal.
    const std::pair<std::uint64_t, const char*> rates[] = {{0, "0 B/s"},
                                                           {1023, "1023 B/s"},
                                                           {1024, "1 KB/s"},
                                                           {1'048'575, "1023 KB/s"},
                                                           {1'572'864, "1.5 MB/s"},
                                                           {3ull << 30, "3.0 GB/s"}};
    for (const auto& [rate, text] : rates) {
        EXPECT_EQ(FormatRate(rate), text) << rate;
    }
    // 3723 is 3600 + 2 * 60 + 3. Minutes get a leading zero only once there are hours before them.
    const std::pair<std::uint64_t, const char*> times[] = {
        {0, "0:00"}, {7, "0:07"}, {750, "12:30"}, {3723, "1:02:03"}};
    for (const auto& [seconds, text] : times) {
        EXPECT_EQ(FormatTimeLeft(seconds), text) << seconds;
    }
}

}  // namespace
}  // namespace kemo::kemoctl::test
