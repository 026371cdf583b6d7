// SPDX-License-Identifier: MIT
#include "FolderCache.h"

#include "link/DeviceText.h"
#include "link/ListingFormat.h"
#include "platform/LocalTime.h"
#include "tools/common/DeviceArguments.h"

namespace kemo::mount {
namespace {

// Turns raw folder listings into entry lists and keeps them for a short time under the folder's
// wire name. ContentsOfListing parses and filters a listing, Put stores the result as a shared
// constant object, and Get hands it out while it is fresh or when the caller accepts a stale one.
// One mutex guards the map, and a reader's contents stay valid after Put or DropAll lets go of
// them. Name comparison folds only A to Z, so other bytes must match exactly.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A moment that cannot be converted comes back as -1 and is shown as 0, the start of the epoch.
std::time_t LocalTime(const ListingRecord& record) {
    const std::time_t time = platform::LocalMoment(record.year, record.month, record.day,
                                                   record.hour, record.minute, record.second);
    return time == static_cast<std::time_t>(-1) ? 0 : time;
}

}  // namespace

// An exact match wins even behind a similar one: with "A.txt" before "a.txt", a search for "a.txt"
// returns the second. The pointer is into entries, so it must not outlive the contents.
const FolderEntry* FolderContents::Find(std::string_view name) const {
    const FolderEntry* similar = nullptr;
    for (const FolderEntry& entry : entries) {
        if (entry.name == name) {
            return &entry;
        }
        if (similar == nullptr && SameIgnoringAsciiCase(entry.name, name)) {
            similar = &entry;
        }
    }
    return similar;
}

std::optional<FolderContents> ContentsOfListing(std::span<const std::uint8_t> listing,
                                                std::uint32_t count) {
    std::vector<ListingRecord> records;
    if (ParseListing(listing, count, records) == ListingParse::Malformed) {
        return std::nullopt;
    }
    FolderContents contents;
    std::size_t dots = 0;
    for (const ListingRecord& record : records) {
        if (IsDotEntry(record.name)) {
            ++dots;
            continue;
        }
        FolderEntry entry;
        entry.name = FromDeviceName(record.name);
        // A name that could leave its folder is left out, but still takes its place.
        if (!tools::IsBareName(entry.name)) {
            continue;
        }
        entry.wireName = record.name;
        entry.folder = record.IsFolder();
        entry.size = entry.folder ? 0 : record.size;
        entry.modified = LocalTime(record);
        contents.entries.push_back(std::move(entry));
    }
    // Taken from the listing's count rather than from the list: 12 records with both dot entries
    // give 10, even if a left-out name leaves 9 entries. The comparison keeps the unsigned
    // subtraction from wrapping.
    contents.entryCount = count >= dots ? count - dots : 0;
    return contents;
}

std::shared_ptr<const FolderContents> FolderCache::Get(const std::string& wireFolder,
                                                       bool stale) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_folders.find(wireFolder);
    if (it == m_folders.end()) {
        return nullptr;
    }
    if (!stale && Clock::now() - it->second.readAt >= m_freshFor) {
        return nullptr;
    }
    return it->second.contents;
}

void FolderCache::Put(const std::string& wireFolder,
                      std::shared_ptr<const FolderContents> contents) {
    const std::lock_guard lock(m_mutex);
    m_folders[wireFolder] = {std::move(contents), Clock::now()};
}

void FolderCache::DropAll() {
    const std::lock_guard lock(m_mutex);
    m_folders.clear();
}

}  // namespace kemo::mount
