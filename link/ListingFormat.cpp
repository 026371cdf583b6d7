// SPDX-License-Identifier: MIT
#include "ListingFormat.h"

#include <cstring>

#include "DeviceText.h"
#include "WireFormat.h"

namespace kemo {

bool IsDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

bool IsSafeEntryName(std::string_view name, int codePage) {
    if (name.empty() || IsDotEntry(name)) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(byte, codePage)) {
            ++i;  // the trail byte of a two-byte character may be any value
            continue;
        }
        if (byte < 0x20 || byte == '\\' || byte == '/' || byte == ':') {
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
            records.clear();
            return ListingParse::Malformed;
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
    return n < count ? ListingParse::Cut : ListingParse::Ok;
}

}  // namespace kemo
