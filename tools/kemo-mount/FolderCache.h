// SPDX-License-Identifier: MIT
#pragma once

// What the recorder's folder listings said, kept briefly: attributes and directory reads come
// from here, so that a folder is asked for once and not once per entry. The mount drops it all
// whenever it changes anything on the recorder.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kemo::mount {

struct FolderEntry {
    std::string name;      // UTF-8, as the mount shows it
    std::string wireName;  // as the recorder sent it
    bool folder = false;
    std::uint32_t size = 0;
    std::time_t modified = 0;
};

struct FolderContents {
    std::vector<FolderEntry> entries;  // without "." and ".."
    // What counts against the 256 entries of a folder: entries left out of the list too.
    std::size_t entryCount = 0;

    // The entry of that name: the same name, else the same but for ASCII case, as the
    // recorder finds names.
    const FolderEntry* Find(std::string_view name) const;
};

// The contents a listing describes; nothing when it is damaged.
std::optional<FolderContents> ContentsOfListing(std::span<const std::uint8_t> listing,
                                                std::uint32_t count);

class FolderCache {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFreshFor{1000};

    explicit FolderCache(std::chrono::milliseconds freshFor = kFreshFor) : m_freshFor(freshFor) {}

    std::chrono::milliseconds FreshFor() const { return m_freshFor; }
    // Contents read less than FreshFor ago, or, with stale, whatever was read last.
    std::shared_ptr<const FolderContents> Get(const std::string& wireFolder, bool stale) const;
    void Put(const std::string& wireFolder, std::shared_ptr<const FolderContents> contents);
    void DropAll();

private:
    struct Kept {
        std::shared_ptr<const FolderContents> contents;
        Clock::time_point readAt;
    };
    std::chrono::milliseconds m_freshFor;
    mutable std::mutex m_mutex;
    std::map<std::string, Kept> m_folders;
};

}  // namespace kemo::mount
