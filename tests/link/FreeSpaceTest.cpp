// SPDX-License-Identifier: MIT
// Whether files fit the recorder: each takes its size in whole kilobytes rounded up.
#include <gtest/gtest.h>

#include <vector>

#include "link/FreeSpace.h"

namespace kemo {
namespace {

// Checks the kilobyte arithmetic that decides whether files fit. WithFreeBytes builds the drive
// record that FitsFreeSpace reads its free space from.
DriveInfo WithFreeBytes(std::uint32_t free) {
    DriveInfo drive;
    for (int i = 0; i < 4; ++i) {
        // The count is stored low byte first in bytes 8 to 11: 1024 becomes 0, 4, 0, 0.
        drive.bytes[8 + i] = static_cast<std::uint8_t>(free >> (8 * i));
    }
    return drive;
}

TEST(FreeSpace, EveryFileTakesItsSizeRoundedUpToWholeKilobytes) {
    EXPECT_EQ(KilobytesTaken(0), 0u);
    EXPECT_EQ(KilobytesTaken(1), 1u);
    EXPECT_EQ(KilobytesTaken(1024), 1u);
    EXPECT_EQ(KilobytesTaken(1025), 2u);
    EXPECT_EQ(KilobytesTaken(5ull << 30), 5ull << 20) << "sizes beyond 4 GiB count whole";
    // Rounding is per file: the sum, 900 bytes, would need only one kilobyte.
    const std::vector<std::uint64_t> small = {300, 300, 300};
    EXPECT_EQ(KilobytesTaken(small), 3u);
}

TEST(FreeSpace, FilesFitOnlyTheWholeKilobytesThatAreFree) {
    const std::vector<std::uint64_t> one = {300};
    EXPECT_FALSE(FitsFreeSpace(one, WithFreeBytes(1023)));
    EXPECT_TRUE(FitsFreeSpace(one, WithFreeBytes(1024)));
    const std::vector<std::uint64_t> three = {300, 300, 300};
    // 2047 free bytes hold one whole kilobyte; three are needed.
    EXPECT_FALSE(FitsFreeSpace(three, WithFreeBytes(2047)));
    EXPECT_TRUE(FitsFreeSpace(three, WithFreeBytes(3072)));
}

}  // namespace
}  // namespace kemo
