// SPDX-License-Identifier: MIT
#pragma once

// Whether files fit a storage area, checked before anything is sent. The recorder keeps its
// space in whole kilobytes: a file takes its size rounded up (300 bytes take 1 KB), the free
// space counts what is there rounded down. Sizes are 64-bit, whatever the wire carries.

#include <cstdint>
#include <span>

#include "LinkTypes.h"

namespace kemo {

// The kilobytes a file of `bytes` takes: 0 only for an empty file.
constexpr std::uint64_t KilobytesTaken(std::uint64_t bytes) {
    return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
}

// The whole kilobytes free in an area.
inline std::uint64_t FreeKilobytes(const DriveInfo& drive) {
    return drive.FreeBytes() / 1024;
}

// The kilobytes files of these sizes take together.
std::uint64_t KilobytesTaken(std::span<const std::uint64_t> sizes);

// Whether files of these sizes fit the area's free space.
bool FitsFreeSpace(std::span<const std::uint64_t> sizes, const DriveInfo& drive);

}  // namespace kemo
