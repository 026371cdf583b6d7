// SPDX-License-Identifier: MIT
#pragma once

// Names as the recorder stores them. A name the recorder listed goes back exactly as listed,
// however the program's code page counts its characters; only a name that names no listed
// entry is cut to 38 characters. Names that cut to one stored name are found before anything
// is sent, so that two files never silently take one entry.

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceText.h"

namespace kemo {

// Whether two device names (code-page bytes) name one entry: the recorder takes ASCII letters
// in either case.
bool SameDeviceName(std::string_view a, std::string_view b);

// Names of one folder that would be stored as one entry: the name the first of them is stored
// under, and the indices of all of them in the order given.
struct CutNameClash {
    std::string storedName;
    std::vector<std::size_t> names;
};

// Every group of two or more of names (bare names, code-page bytes, all for one folder) that
// the recorder would store as one entry once each is cut to 38 characters.
std::vector<CutNameClash> FindCutNameClashes(std::span<const std::string> names,
                                             int codePage = WireCodePage());

// The listed entry that name would land on only because it is cut: nothing when name itself
// names a listed entry, when its cut names none, or when it is not cut at all.
std::optional<std::string> EntryTheCutNameTakes(std::string_view name,
                                                std::span<const std::string> listed,
                                                int codePage = WireCodePage());

// What the recorder listed of the folders read lately.
class ListedNames {
public:
    // Takes names (without "." and "..") as what folder (a device path) holds now.
    void Note(std::string_view folder, std::vector<std::string> names, int codePage);
    // The listed name of folder that name names, as listed.
    std::optional<std::string> Find(std::string_view folder, std::string_view name) const;
    // A device path as requests carry it: each name as listed where the folder before it
    // listed it, every other name cut; separators stay where they are.
    std::string WirePath(std::string_view path, int codePage) const;
    void Clear() { m_folders.clear(); }

private:
    struct Folder {
        std::string key;  // the folder path, without trailing separators
        std::vector<std::string> names;
    };
    const Folder* FindFolder(std::string_view folder) const;

    std::deque<Folder> m_folders;  // the newest first
};

}  // namespace kemo
