// SPDX-License-Identifier: MIT
#pragma once

// Listing data: [0..15] prefix, then N records of 140 bytes:
//   [0..103] name, NUL-terminated  [104] attributes (0x10 folder)  [112..115] size
//   [116..117] year  [118] month  [119] day  [120] hour  [121] minute  [122] second

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

inline constexpr std::size_t kListingPrefixBytes = 16;
inline constexpr std::size_t kListingRecordBytes = 140;
inline constexpr std::size_t kListingNameBytes = 104;
inline constexpr std::uint8_t kAttributeFolder = 0x10;

struct ListingRecord {
    std::string name;  // code-page bytes
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    bool IsFolder() const { return (attributes & kAttributeFolder) != 0; }
};

enum class ListingParse {
    Ok,
    Cut,        // the count promised more records than the data holds; the ones present kept
    LeftOut,    // names that could leave their folder were left out; the others kept
    Malformed,  // a name without its NUL: nothing kept
};

// Reads `count` records from listing data (the bytes stored by the receive), never beyond
// `data`. "." and ".." are kept; callers skip them with IsDotEntry. Cut wins over LeftOut; in
// either the records are fewer than `count`, which still tells what the folder holds.
ListingParse ParseListing(std::span<const std::uint8_t> data, std::uint32_t count,
                          std::vector<ListingRecord>& records);

bool IsDotEntry(std::string_view name);

// A name a device may list: not empty, no separators, no drive colon, no control bytes, not
// "." or "..". Anything else could reach outside the folder it belongs to. A backslash is
// taken only as the second byte of a two-byte character of some double-byte code page (the
// recorder's may differ from the program's); FromDeviceName escapes it where the program's
// code page does not read it so.
bool IsSafeEntryName(std::string_view name);

}  // namespace kemo
