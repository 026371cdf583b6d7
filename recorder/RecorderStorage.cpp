// SPDX-License-Identifier: MIT
#include "RecorderStorage.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

namespace kemo::recorder {
namespace fs = std::filesystem;
namespace {

// Resolves device paths to entries on disk and keeps a byte total for each area. Locate starts at
// the area's folder and hands one name after another to FindInFolder, and LocateParent runs the
// same walk without the last name. UsedBytes counts an area and caches the sum, which NoteFileSize
// adjusts and ForgetUsedBytes drops. The disk calls take an error_code, so a failure ends a walk
// early or reads as Missing instead of throwing.
char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only ASCII letters fold; the bytes of a multi-byte UTF-8 character must be equal, so two
// accented letters differing in case do not match.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

RecorderStorage::RecorderStorage(fs::path root, WireText* names)
    : m_root(std::move(root)), m_names(names) {
    // The built-in memory is always there; the SD card only when its folder is.
    std::error_code ec;
    // A failure is not reported here; HasArea then finds no folder and Locate answers StorageError
    // for area C.
    fs::create_directories(AreaFolder(Area::C), ec);
}

bool RecorderStorage::HasArea(Area area) const {
    // Looked up on disk at each call, so a card can come and go while running. A symbolic link in
    // the folder's place counts as absent.
    return KindOf(AreaFolder(area)) == EntryKind::Folder;
}

fs::path RecorderStorage::AreaFolder(Area area) const {
    return m_root / (area == Area::C ? "C" : "D");
}

std::uint64_t RecorderStorage::UsedBytes(Area area) const {
    std::optional<std::uint64_t>& known = m_usedBytes[area == Area::C ? 0 : 1];
    if (known) {
        return *known;
    }
    std::uint64_t used = 0;
    std::error_code ec;
    // An absent folder sets ec at once, so the loop is skipped and the sum stays 0.
    for (fs::recursive_directory_iterator it(AreaFolder(area), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Kept apart from ec, which the loop condition tests: one unreadable file is left out and
        // the walk goes on.
        std::error_code statusError;
        if (it->symlink_status(statusError).type() == fs::file_type::regular) {
            const auto size = it->file_size(statusError);
            if (!statusError) {
                used += size;
            }
        }
    }
    // A card that is out counts nothing, and is counted afresh once it is back.
    if (HasArea(area)) {
        known = used;
    }
    return used;
}

std::optional<Area> RecorderStorage::AreaOf(const fs::path& path) const {
    for (const Area area : {Area::C, Area::D}) {
        const fs::path folder = AreaFolder(area);
        // Compares whole path components, not characters: below root R, R/C/a is in area C while
        // R/Cx/a is not.
        const auto [end, rest] =
            std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
        if (end == folder.end()) {
            return area;
        }
    }
    return std::nullopt;
}

void RecorderStorage::NoteFileSize(const fs::path& file, std::uint64_t before,
                                   std::uint64_t after) {
    const auto area = AreaOf(file);
    if (!area) {
        return;
    }
    std::optional<std::uint64_t>& known = m_usedBytes[*area == Area::C ? 0 : 1];
    // An uncounted area needs no adjusting, as the next UsedBytes reads the disk. The subtraction
    // stops at zero: a total of 100 with before 120 and after 30 becomes 30 and does not wrap.
    if (known) {
        *known = *known - std::min(*known, before) + after;
    }
}

void RecorderStorage::ForgetUsedBytes(const fs::path& where) {
    if (const auto area = AreaOf(where)) {
        m_usedBytes[*area == Area::C ? 0 : 1].reset();
    }
}

EntryKind RecorderStorage::KindOf(const fs::path& path) {
    std::error_code ec;
    switch (fs::symlink_status(path, ec).type()) {
        case fs::file_type::regular:
            return EntryKind::File;
        case fs::file_type::directory:
            return EntryKind::Folder;
        case fs::file_type::not_found:
        // The type symlink_status gives when it fails, so an entry that cannot be examined counts
        // as Missing too.
        case fs::file_type::none:
            return EntryKind::Missing;
        default:
            return EntryKind::Other;
    }
}

// Counts direct children of every kind, links included, and gives 0 for a folder that cannot be
// opened.
std::size_t RecorderStorage::EntryCount(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        ++count;
    }
    return count;
}

std::string RecorderStorage::HostFormOf(const std::string& diskName) const {
    if (m_names == nullptr || m_names->ToWire(diskName)) {
        return diskName;
    }
    return m_names->ToUtf8(m_names->ToWireReplacing(diskName)).value_or(diskName);
}

LocatedEntry RecorderStorage::FindInFolder(const fs::path& folder, std::string_view name) const {
    LocatedEntry exact{folder / fs::path(std::string(name)), EntryKind::Missing};
    exact.kind = KindOf(exact.path);
    if (exact.kind != EntryKind::Missing) {
        return exact;
    }
    std::optional<fs::path> replaced;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string diskName = it->path().filename().string();
        if (SameIgnoringAsciiCase(diskName, name)) {
            return {it->path(), KindOf(it->path())};
        }
        // Several names may come out the same once replaced: the first disk name keeps it, so
        // the same file always answers.
        if ((!replaced || it->path().filename() < replaced->filename()) &&
            SameIgnoringAsciiCase(HostFormOf(diskName), name)) {
            replaced = it->path();
        }
    }
    if (replaced) {
        return {*replaced, KindOf(*replaced)};
    }
    if (m_names != nullptr) {
        std::size_t leftOut = 0;
        for (const ListedName& listed : ListedNames(folder, leftOut)) {
            const auto host = m_names->ToUtf8(listed.wireName);
            if (host && SameIgnoringAsciiCase(*host, name)) {
                return {listed.path, KindOf(listed.path)};
            }
        }
    }
    return exact;
}

namespace {

bool IsListable(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && (fs::is_regular_file(status) || fs::is_directory(status));
}

bool Taken(const std::vector<std::string>& names, std::string_view wire) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return SameIgnoringAsciiCase(n, wire); });
}

// The UTF-8 code points of text, so a cut never splits one.
std::vector<std::string_view> CodePoints(std::string_view text) {
    std::vector<std::string_view> points;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        points.push_back(text.substr(i, n));
        i += n;
    }
    return points;
}

}  // namespace

std::vector<RecorderStorage::ListedName> RecorderStorage::ListedNames(const fs::path& folder,
                                                                      std::size_t& leftOut) const {
    leftOut = 0;
    std::vector<fs::path> paths;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsListable(it->path())) {
            paths.push_back(it->path());
        } else {
            ++leftOut;
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<ListedName> listed(paths.size());
    std::vector<std::string> taken;
    std::vector<std::size_t> aliased;
    // First every entry the host can name as it is, so that no alias takes a real name.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        listed[i].path = paths[i];
        const std::string diskName = paths[i].filename().string();
        if (m_names == nullptr) {
            listed[i].wireName = diskName;
            continue;
        }
        const std::string wire = m_names->ToWireReplacing(diskName);
        std::string host;
        if (CheckEntryName(wire, *m_names, host) == Result::Ok && !Taken(taken, wire)) {
            listed[i].wireName = wire;
            taken.push_back(wire);
        } else {
            aliased.push_back(i);
        }
    }
    for (const std::size_t i : aliased) {
        std::string shown = HostFormOf(paths[i].filename().string());
        for (char& c : shown) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
                c = '_';
            }
        }
        const std::size_t dot = shown.rfind('.');
        const bool hasExtension = dot != std::string::npos && dot > 0 && shown.size() - dot <= 5;
        const std::string extension = hasExtension ? shown.substr(dot) : std::string();
        const std::vector<std::string_view> base =
            CodePoints(std::string_view(shown).substr(0, hasExtension ? dot : shown.size()));
        for (unsigned number = 1; number < 100000 && listed[i].wireName.empty(); ++number) {
            const std::string suffix = "~" + std::to_string(number);
            for (std::size_t keep = base.size();; --keep) {
                std::string alias;
                for (std::size_t k = 0; k < keep; ++k) {
                    alias += base[k];
                }
                alias += suffix + extension;
                const std::string wire = m_names->ToWireReplacing(alias);
                if (m_names->CharacterCount(wire) <= kMaxNameCharacters || keep == 0) {
                    std::string host;
                    if (CheckEntryName(wire, *m_names, host) == Result::Ok && !Taken(taken, wire)) {
                        listed[i].wireName = wire;
                        taken.push_back(wire);
                    }
                    break;
                }
            }
        }
    }
    std::erase_if(listed, [&](const ListedName& n) {
        if (n.wireName.empty()) {
            ++leftOut;
            return true;
        }
        return false;
    });
    return listed;
}

Result RecorderStorage::Locate(const DevicePath& path, LocatedEntry& entry) const {
    if (!HasArea(path.area)) {
        return path.area == Area::D ? Result::NoCard : Result::StorageError;
    }
    entry = {AreaFolder(path.area), EntryKind::Folder};
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        // Tested before each step, not after the last: for X/Y, a missing X gives NotFound, while
        // a missing Y gives Ok with kind Missing.
        if (entry.kind != EntryKind::Folder) {
            return Result::NotFound;
        }
        entry = FindInFolder(entry.path, path.names[i]);
    }
    return Result::Ok;
}

Result RecorderStorage::LocateParent(const DevicePath& path, fs::path& parent) const {
    if (path.IsRoot()) {
        return Result::BadName;
    }
    DevicePath parentPath = path;
    parentPath.names.pop_back();
    LocatedEntry entry;
    if (const Result r = Locate(parentPath, entry); r != Result::Ok) {
        return r;
    }
    // Locate also answers Ok when its last name is missing or is a file, so the kind has to be
    // tested here.
    if (entry.kind != EntryKind::Folder) {
        return Result::NotFound;
    }
    parent = entry.path;
    return Result::Ok;
}

}  // namespace kemo::recorder
