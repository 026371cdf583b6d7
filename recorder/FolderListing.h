// SPDX-License-Identifier: MIT
#pragma once

// Listing data of one folder: a 16-byte prefix (record count, record size), then one 140-byte
// record per entry, "." and ".." first, at most the 511 records a listing buffer holds. A name
// the code page cannot hold is listed with those characters replaced; one the host could not
// send back (longer than 38 characters, with a character FAT forbids, or a replaced name
// another entry already has) is listed under an alias it answers to. Links and other special
// files are left out, and counted in the entry count.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "RecorderStorage.h"
#include "WireText.h"

namespace kemo::recorder {

inline constexpr std::size_t kListingPrefixBytes = 16;
inline constexpr std::size_t kListingRecordBytes = 140;
inline constexpr std::size_t kListingNameBytes = 104;
inline constexpr std::uint8_t kAttributeFolder = 0x10;
inline constexpr std::uint8_t kAttributeFile = 0x20;
// Records one listing carries, "." and ".." included: the host's buffer holds 16 + 511 x 140.
inline constexpr std::size_t kMaxListingRecords = 511;

struct FolderListing {
    std::vector<std::uint8_t> bytes;
    std::uint32_t recordCount = 0;  // records in bytes
    std::uint32_t entryCount = 0;   // entries of the folder, "." and ".." included
};

// parent is the folder ".." stands for (the folder itself at an area's root).
FolderListing ListFolder(const std::filesystem::path& folder, const std::filesystem::path& parent,
                         const RecorderStorage& storage, WireText& text);

}  // namespace kemo::recorder
