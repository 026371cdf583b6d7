// SPDX-License-Identifier: MIT
#pragma once

// Listing data of one folder: a 16-byte prefix (record count, record size), then one 140-byte
// record per entry, "." and ".." first. Entries the host could not address again (a name the
// code page cannot hold, longer than 38 characters, or unsafe) and links are left out, as
// are entries past the folder limit.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "WireText.h"

namespace kemo::recorder {

inline constexpr std::size_t kListingPrefixBytes = 16;
inline constexpr std::size_t kListingRecordBytes = 140;
inline constexpr std::size_t kListingNameBytes = 104;
inline constexpr std::uint8_t kAttributeFolder = 0x10;
inline constexpr std::uint8_t kAttributeFile = 0x20;

struct FolderListing {
    std::vector<std::uint8_t> bytes;
    std::uint32_t recordCount = 0;
};

// parent is the folder ".." stands for (the folder itself at an area's root).
FolderListing ListFolder(const std::filesystem::path& folder, const std::filesystem::path& parent,
                         WireText& text);

}  // namespace kemo::recorder
