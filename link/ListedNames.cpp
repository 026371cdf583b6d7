// SPDX-License-Identifier: MIT
#include "ListedNames.h"

#include <algorithm>

#include "NameShortening.h"

namespace kemo {
namespace {

// Enough for every folder a window shows and its parents; older ones are read again anyway.
constexpr std::size_t kFoldersKept = 64;

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool SameDeviceName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

std::vector<CutNameClash> FindCutNameClashes(std::span<const std::string> names, int codePage) {
    std::vector<CutNameClash> groups;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string stored = ShortenDeviceName(names[i], codePage);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const CutNameClash& g) {
            return SameDeviceName(g.storedName, stored);
        });
        if (group == groups.end()) {
            groups.push_back({stored, {i}});
        } else {
            group->names.push_back(i);
        }
    }
    std::erase_if(groups, [](const CutNameClash& g) { return g.names.size() < 2; });
    return groups;
}

std::optional<std::string> EntryTheCutNameTakes(std::string_view name,
                                                std::span<const std::string> listed, int codePage) {
    const auto names = [&](std::string_view wanted) {
        return std::find_if(listed.begin(), listed.end(),
                            [&](const std::string& n) { return SameDeviceName(n, wanted); });
    };
    if (names(name) != listed.end()) {
        return std::nullopt;
    }
    const std::string cut = ShortenDeviceName(name, codePage);
    if (cut == name) {
        return std::nullopt;
    }
    if (const auto taken = names(cut); taken != listed.end()) {
        return *taken;
    }
    return std::nullopt;
}

void ListedNames::Note(std::string_view folder, std::vector<std::string> names, int codePage) {
    const std::string key(WithoutTrailingSeparators(folder, codePage));
    std::erase_if(m_folders, [&](const Folder& f) { return SameDeviceName(f.key, key); });
    m_folders.push_front({key, std::move(names)});
    if (m_folders.size() > kFoldersKept) {
        m_folders.pop_back();
    }
}

const ListedNames::Folder* ListedNames::FindFolder(std::string_view folder) const {
    for (const Folder& f : m_folders) {
        if (SameDeviceName(f.key, folder)) {
            return &f;
        }
    }
    return nullptr;
}

std::optional<std::string> ListedNames::Find(std::string_view folder, std::string_view name) const {
    const Folder* f = FindFolder(folder);
    if (f == nullptr) {
        return std::nullopt;
    }
    for (const std::string& listed : f->names) {
        if (SameDeviceName(listed, name)) {
            return listed;
        }
    }
    return std::nullopt;
}

std::string ListedNames::WirePath(std::string_view path, int codePage) const {
    std::string result;
    result.reserve(path.size());
    const auto append = [&](std::string_view name) {
        // The drive comes first and is never cut; a folder is known by the path before it.
        const std::string_view folder = WithoutTrailingSeparators(result, codePage);
        if (!result.empty() && !name.empty()) {
            if (auto listed = Find(folder, name)) {
                result += *listed;
                return;
            }
        }
        result += ShortenDeviceName(name, codePage);
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t width =
            IsLeadByte(static_cast<unsigned char>(path[i]), codePage) && i + 1 < path.size() ? 2
                                                                                             : 1;
        if (path[i] == '\\') {
            append(path.substr(start, i - start));
            result.push_back('\\');
            start = i + 1;
        }
        i += width;
    }
    append(path.substr(start));
    return result;
}

}  // namespace kemo
