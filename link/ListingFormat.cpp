// SPDX-License-Identifier: MIT
#include "ListingFormat.h"

#include <cstring>

#include "DeviceText.h"
#include "WireFormat.h"

namespace kemo {
namespace {

// The recorder may keep its names in any of these, whatever the program's own code page.
// 949 never has 0x5C as a second byte, and leads with the same bytes as 936 and 950.
constexpr int kDoubleByteCodePages[] = {932, 936, 950};

// True when some double-byte code page, read from the name's start, makes the byte at `at`
// the second byte of a character.
bool IsTrailByteInSomeCodePage(std::string_view name, std::size_t at) {
    for (const int codePage : kDoubleByteCodePages) {
        std::size_t i = 0;
        while (i < at) {
            i += IsLeadByte(static_cast<unsigned char>(name[i]), codePage) ? 2 : 1;
        }
        if (i > at) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || IsDotEntry(name)) {
        return false;
    }
    std::size_t component = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\') {
            // Read in a single-byte code page, a trail-byte backslash separates: what follows
            // it must not be a way up either.
            if (IsDotEntry(name.substr(component, i - component))) {
                return false;
            }
            component = i + 1;
            if (i < name.size() && !IsTrailByteInSomeCodePage(name, i)) {
                return false;
            }
            continue;
        }
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == '/' || byte == ':') {
            return false;
        }
    }
    return true;
}

ListingParse ParseListing(std::span<const std::uint8_t> data, std::uint32_t count,
                          std::vector<ListingRecord>& records) {
    records.clear();
    const std::size_t available = data.size() < kListingPrefixBytes
                                      ? 0
                                      : (data.size() - kListingPrefixBytes) / kListingRecordBytes;
    const std::size_t n = std::min<std::size_t>(count, available);
    records.reserve(n);
    bool leftOut = false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* r = data.data() + kListingPrefixBytes + i * kListingRecordBytes;
        const void* nul = std::memchr(r, 0, kListingNameBytes);
        if (nul == nullptr) {
            records.clear();
            return ListingParse::Malformed;
        }
        ListingRecord record;
        record.name.assign(reinterpret_cast<const char*>(r),
                           static_cast<const std::uint8_t*>(nul) - r);
        if (!IsDotEntry(record.name) && !IsSafeEntryName(record.name)) {
            leftOut = true;
            continue;
        }
        record.attributes = r[104];
        record.size = wire::LoadWord(r + 112);
        record.year = static_cast<std::uint16_t>(r[116] | r[117] << 8);
        record.month = r[118];
        record.day = r[119];
        record.hour = r[120];
        record.minute = r[121];
        record.second = r[122];
        records.push_back(std::move(record));
    }
    if (n < count) {
        return ListingParse::Cut;
    }
    return leftOut ? ListingParse::LeftOut : ListingParse::Ok;
}

}  // namespace kemo
