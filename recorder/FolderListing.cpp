// SPDX-License-Identifier: MIT
#include "FolderListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "DevicePath.h"
#include "RecorderStorage.h"
#include "RecorderWire.h"

namespace kemo::recorder {
namespace fs = std::filesystem;
namespace {

// Builds the listing bytes of one folder. ListFolder puts "." and ".." first, takes the other
// names from RecorderStorage and has DescribeEntry fill in attributes, size and time. It sorts and
// trims the result, then WriteRecord lays each entry into a buffer that is already zeroed. Two
// counts leave together: the records in the bytes, and the entries of the folder including those
// that got no record.
struct ListedEntry {
    std::string wireName;
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::time_t modified = 0;
};

// Fills what lstat knows; false for anything that is neither a plain file nor a folder.
bool DescribeEntry(const fs::path& path, ListedEntry& entry) {
    struct stat info {};
    // lstat does not follow a link, so a link to a file passes neither test below and is refused,
    // not described as its target.
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        entry.attributes = kAttributeFolder;
        entry.size = 0;
    } else if (S_ISREG(info.st_mode)) {
        entry.attributes = kAttributeFile;
        // The record has 32 bits for the size. A file of 4 GiB + 1 byte reports 4294967295; a bare
        // cast would make it 1.
        entry.size =
            info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(info.st_size);
    } else {
        return false;
    }
    entry.modified = info.st_mtime;
    return true;
}

// Needs a zeroed record: the copy takes at most 103 bytes of the name, so byte 103 stays zero and
// ends it, and bytes not written here stay zero too.
void WriteRecord(const ListedEntry& entry, std::uint8_t* record) {
    std::memcpy(record, entry.wireName.data(),
                std::min(entry.wireName.size(), kListingNameBytes - 1));
    record[104] = entry.attributes;
    wire::StoreWord(record + 112, entry.size);
    std::tm local{};
    if (::localtime_r(&entry.modified, &local) != nullptr) {
        // The year goes out low byte first: 2024 is 0x07E8, stored as E8 07. tm_mon counts from 0,
        // hence the + 1 for the month.
        const auto year = static_cast<std::uint16_t>(local.tm_year + 1900);
        record[116] = static_cast<std::uint8_t>(year);
        record[117] = static_cast<std::uint8_t>(year >> 8);
        record[118] = static_cast<std::uint8_t>(local.tm_mon + 1);
        record[119] = static_cast<std::uint8_t>(local.tm_mday);
        record[120] = static_cast<std::uint8_t>(local.tm_hour);
        record[121] = static_cast<std::uint8_t>(local.tm_min);
        record[122] = static_cast<std::uint8_t>(local.tm_sec);
    }
}

}  // namespace

FolderListing ListFolder(const fs::path& folder, const fs::path& parent,
                         const RecorderStorage& storage, WireText& /*text*/) {
    std::vector<ListedEntry> entries(2);
    entries[0].wireName = ".";
    entries[1].wireName = "..";
    // The result is not checked: "." and ".." keep their records even when lstat fails, with
    // attributes, size and time left at 0.
    DescribeEntry(folder, entries[0]);
    DescribeEntry(parent, entries[1]);

    std::vector<ListedEntry> found;
    std::size_t leftOut = 0;
    for (RecorderStorage::ListedName& listed : storage.ListedNames(folder, leftOut)) {
        ListedEntry entry;
        if (!DescribeEntry(listed.path, entry)) {
            ++leftOut;  // gone or changed since
            continue;
        }
        entry.wireName = std::move(listed.wireName);
        found.push_back(std::move(entry));
    }
    // Sorting before the cut makes the names, not the order of the directory, decide which entries
    // stay. "." and ".." are not in this vector, so they remain in front.
    std::sort(found.begin(), found.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.wireName < b.wireName; });
    // Entries that cannot be listed still count: the host learns that there are more.
    const auto total = static_cast<std::uint32_t>(entries.size() + found.size() + leftOut);
    // What the listing format carries; the count still tells the host how many there are.
    if (entries.size() + found.size() > kMaxListingRecords) {
        // With 600 entries found, 509 stay: recordCount becomes 511 while entryCount says 602.
        found.resize(kMaxListingRecords - entries.size());
    }
    entries.insert(entries.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));

    FolderListing listing;
    listing.recordCount = static_cast<std::uint32_t>(entries.size());
    listing.entryCount = total;
    listing.bytes.assign(kListingPrefixBytes + entries.size() * kListingRecordBytes, 0);
    wire::StoreWord(listing.bytes.data(), listing.recordCount);
    wire::StoreWord(listing.bytes.data() + 4, kListingRecordBytes);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        WriteRecord(entries[i],
                    listing.bytes.data() + kListingPrefixBytes + i * kListingRecordBytes);
    }
    return listing;
}

}  // namespace kemo::recorder
