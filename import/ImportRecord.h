// SPDX-License-Identifier: MIT
#pragma once

// The record of every recording imported from one recorder: its device path, size and date.
// A recording in it is not imported again, whatever became of its PC copy. The file holds a
// comment line naming the recorder, then one line per recording, "SIZE<TAB>DATE<TAB>PATH",
// and is only ever replaced whole, so that it is either the old record or the new one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "Recording.h"

namespace kemo::import {

class ImportRecord {
public:
    // The record at path; an empty one when there is no file yet, nothing and a reason when
    // the file is there but cannot be read.
    static std::optional<ImportRecord> Load(const std::filesystem::path& path,
                                            std::string description, std::string& reason);

    const std::filesystem::path& Path() const { return m_path; }
    bool Contains(const Recording& recording) const;
    std::size_t Size() const { return m_entries.size(); }

    // Adds the recording and writes the whole record to disk (a new file put in place of the
    // old one); false and a reason when that failed, and the recording is then not in it.
    bool AddAndSave(const Recording& recording, std::string& reason);

private:
    using Entry = std::tuple<std::string, std::uint32_t, std::string>;  // path, size, date

    ImportRecord(std::filesystem::path path, std::string description)
        : m_path(std::move(path)), m_description(std::move(description)) {}
    static Entry EntryOf(const Recording& recording);
    bool Save(std::string& reason) const;

    std::filesystem::path m_path;
    std::string m_description;
    std::set<Entry> m_entries;
};

}  // namespace kemo::import
