// SPDX-License-Identifier: MIT
#include "ImportRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "FolderSync.h"

namespace kemo::import {
namespace {

namespace fs = std::filesystem;

// Keeps the set of imported recordings in memory and mirrors it to a tab-separated text file. Load
// parses that file into m_entries, Contains looks a recording up by the key EntryOf builds, and
// AddAndSave inserts the key and has Save rewrite the file through a temporary one. An entry whose
// save failed is taken out again, so memory does not claim what the disk lacks.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<ImportRecord> ImportRecord::Load(const fs::path& path, std::string description,
                                               std::string& reason) {
    ImportRecord record(path, std::move(description));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code error;
        // A failed open does not tell a missing file from an unreadable one. The link itself is
        // examined, so a dangling link is an error too and not an empty record.
        if (fs::exists(fs::symlink_status(path, error))) {
            reason = "cannot read the import record " + path.string();
            return std::nullopt;
        }
        return record;
    }
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t tab1 = line.find('\t');
        // Without a first tab the second is npos as well, so one test below covers both.
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        std::uint32_t size = 0;
        // The number has to end right at the first tab: "12x" stops at the x and the line is
        // skipped.
        if (tab2 == std::string::npos ||
            std::from_chars(line.data(), line.data() + tab1, size).ptr != line.data() + tab1) {
            // Nothing of ours writes such a line; a hand-edited one only loses itself.
            continue;
        }
        // The path comes last on the line and takes all that follows the second tab, so a tab
        // inside it does no harm.
        record.m_entries.emplace(line.substr(tab2 + 1), size,
                                 line.substr(tab1 + 1, tab2 - tab1 - 1));
    }
    // getline ends the loop on a read error as it does at the end of the file; a record cut short
    // must not pass for a whole one.
    if (in.bad()) {
        reason = "cannot read the import record " + path.string();
        return std::nullopt;
    }
    return record;
}

ImportRecord::Entry ImportRecord::EntryOf(const Recording& recording) {
    // All three values form the key: a new file under an old path counts as new when its size or
    // date differs.
    return {recording.shownPath, recording.size, recording.date.Text()};
}

bool ImportRecord::Contains(const Recording& recording) const {
    return m_entries.contains(EntryOf(recording));
}

bool ImportRecord::AddAndSave(const Recording& recording, std::string& reason) {
    const Entry entry = EntryOf(recording);
    // An entry that was there before this call must survive a failed save, so only a fresh one is
    // erased.
    const bool added = m_entries.insert(entry).second;
    if (!Save(reason)) {
        if (added) {
            m_entries.erase(entry);
        }
        return false;
    }
    return true;
}

bool ImportRecord::Save(std::string& reason) const {
    std::ostringstream text;
    text << "# Recordings imported from " << m_description << ": size, date, path\n";
    for (const auto& [path, size, date] : m_entries) {
        text << size << '\t' << date << '\t' << path << '\n';
    }
    const fs::path folder = m_path.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        reason = "cannot make the folder " + folder.string() + ": " + error.message();
        return false;
    }
    // The new record is written beside the old one and takes its name only once it is on
    // disk whole: a kill or a full disk leaves the old record, never half of a new one.
    std::string temporary = (folder / ("." + m_path.filename().string() + ".XXXXXX")).string();
    // mkostemp replaces the XXXXXX inside the string, which from then on holds the real name.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        reason =
            "cannot write the import record in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, text.str()) && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        reason = "cannot write the import record " + m_path.string() + ": " +
                 std::strerror(written ? errno : writeError);
        return false;
    }
    if (::rename(temporary.c_str(), m_path.c_str()) != 0) {
        reason = "cannot write the import record " + m_path.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace kemo::import
