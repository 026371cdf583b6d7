// SPDX-License-Identifier: MIT
#pragma once

// The recorder's storage on disk: area C is DIR/C, area D (the SD card) is DIR/D and exists
// only while that folder does. Lookups match names without regard to ASCII case, as the
// recorder's FAT file system does, and never follow a symbolic link.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DevicePath.h"
#include "ResultCodes.h"
#include "WireText.h"

namespace kemo::recorder {

inline constexpr std::size_t kMaxFolderEntries = 256;

enum class EntryKind {
    Missing,
    File,
    Folder,
    Other,  // links, devices, sockets: never offered, never followed
};

struct LocatedEntry {
    std::filesystem::path path;  // the entry's real name on disk, or the asked name if missing
    EntryKind kind = EntryKind::Missing;
};

class RecorderStorage {
public:
    // names (not owned, outliving the storage) is the recorder's code page: a file whose name
    // it cannot hold answers to that name with the characters replaced, as it is listed.
    // Without it only the names on disk answer.
    explicit RecorderStorage(std::filesystem::path root, WireText* names = nullptr);

    const std::filesystem::path& Root() const { return m_root; }
    bool HasArea(Area area) const;
    std::filesystem::path AreaFolder(Area area) const;
    // Private working folder for data that is not yet a file of an area.
    std::filesystem::path ScratchFolder() const { return m_root / ".incoming"; }
    std::filesystem::path FirmwareFolder() const { return m_root / "firmware"; }

    // Bytes of all files below the area's folder: counted once, then kept up to date by the
    // recorder's own changes, which it reports below. Files put into the folders by hand
    // while the recorder runs count from its next start.
    std::uint64_t UsedBytes(Area area) const;
    // A file below an area went from `before` to `after` bytes (0 for none).
    void NoteFileSize(const std::filesystem::path& file, std::uint64_t before, std::uint64_t after);
    // Something larger changed below `where` (a folder removed, an area emptied): its area is
    // counted afresh at the next request.
    void ForgetUsedBytes(const std::filesystem::path& where);

    // The entry a path names. NoCard when its area is absent, NotFound when a folder on the
    // way is missing; the last name itself may be missing (kind Missing).
    Result Locate(const DevicePath& path, LocatedEntry& entry) const;
    // The folder holding the path's last name; the path must not be a root.
    Result LocateParent(const DevicePath& path, std::filesystem::path& parent) const;

    // The entry of folder that answers to a UTF-8 name: the name on disk exactly, else the
    // first that matches without regard to ASCII case, else the first in order of disk names
    // whose replaced form matches.
    // An entry listed under an alias answers to it too.
    LocatedEntry FindInFolder(const std::filesystem::path& folder, std::string_view name) const;

    // One entry of a folder as the recorder lists it.
    struct ListedName {
        std::filesystem::path path;
        std::string wireName;
    };
    // Every plain file and folder of folder, in order of disk names: each under its own name
    // where the host can send that back and reach it (its code page's form of it), else under
    // an alias no other entry has ("A_VERY_LONG_NAME_OF_THE_INTERVIE~1.WAV", '?' made '_'), as
    // FAT firmware keeps a short name. leftOut counts what is not listed: links and other
    // special files.
    std::vector<ListedName> ListedNames(const std::filesystem::path& folder,
                                        std::size_t& leftOut) const;
    // How a name on disk appears to the host (UTF-8): itself when the code page holds it,
    // else its replaced form.
    std::string HostFormOf(const std::string& diskName) const;
    static EntryKind KindOf(const std::filesystem::path& path);
    static std::size_t EntryCount(const std::filesystem::path& folder);

private:
    std::optional<Area> AreaOf(const std::filesystem::path& path) const;

    std::filesystem::path m_root;
    WireText* m_names;
    mutable std::array<std::optional<std::uint64_t>, 2> m_usedBytes;
};

}  // namespace kemo::recorder
