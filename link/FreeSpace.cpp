// SPDX-License-Identifier: MIT
#include "FreeSpace.h"

namespace kemo {

std::uint64_t KilobytesTaken(std::span<const std::uint64_t> sizes) {
    std::uint64_t total = 0;
    for (const std::uint64_t size : sizes) {
        total += KilobytesTaken(size);
    }
    return total;
}

bool FitsFreeSpace(std::span<const std::uint64_t> sizes, const DriveInfo& drive) {
    return KilobytesTaken(sizes) <= FreeKilobytes(drive);
}

}  // namespace kemo
