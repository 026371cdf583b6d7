// SPDX-License-Identifier: MIT
#include "ProfileStrings.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>

namespace platform {
namespace {

// Said once a path, however often the file is looked at.
void SaySkipped(const std::string& filePath, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::string> said;
    const std::lock_guard lock(mutex);
    // insert reports false for a path already in the set, so a path stays quiet afterwards even if
    // the reason changes.
    if (said.insert(filePath).second) {
        std::cerr << program_invocation_short_name << ": '" << filePath << "': " << why
                  << "; skipped\n";
    }
}

// An open descriptor of a regular file within the limit, or -1 with why.
int OpenSettingsFile(const std::string& filePath, std::string& why) {
    // Not blocking: opening a pipe nobody writes would wait for ever.
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // An empty reason marks a missing file, which ReadSettingsFile passes over in silence.
        why = errno == ENOENT ? std::string() : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // The check is made on the open descriptor, not the path, so the file examined is the one
    // later read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > kSettingsFileLimit) {
        why = "larger than " + std::to_string(kSettingsFileLimit / 1024) + " KB";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

std::string_view TrimBlanks(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Only the bytes A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

}  // namespace

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    // text[cut] is the first byte dropped, and it exists because the text is longer than maxBytes.
    // With "aé" (3 bytes) and a limit of 2, text[2] is a continuation byte, so cut falls to 1 and
    // "a" remains.
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut));
}

std::optional<std::string> ReadSettingsFile(const std::string& filePath) {
    std::string why;
    const int fd = OpenSettingsFile(filePath, why);
    if (fd < 0) {
        if (!why.empty()) {
            SaySkipped(filePath, why);
        }
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; try again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // A file that grows while it is read stops at the limit all the same.
        if (text.size() > kSettingsFileLimit) {
            ::close(fd);
            SaySkipped(filePath,
                       "larger than " + std::to_string(kSettingsFileLimit / 1024) + " KB");
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

bool IsReadableSettingsFile(const std::string& filePath) {
    std::string why;
    const int fd = OpenSettingsFile(filePath, why);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::optional<ProfileFile> ProfileFile::Read(const std::string& filePath) {
    const std::optional<std::string> contents = ReadSettingsFile(filePath);
    if (!contents) {
        return std::nullopt;
    }
    std::istringstream in(*contents);
    ProfileFile file;
    std::string section;
    bool inSection = false;
    std::string line;
    bool firstLine = true;
    while (std::getline(in, line)) {
        std::string_view view(line);
        // A UTF-8 byte order mark is not a blank to TrimBlanks, so left in place it would hide a
        // '[' or become part of the first key.
        if (firstLine && view.starts_with("\xEF\xBB\xBF")) {
            view.remove_prefix(3);
        }
        firstLine = false;
        // getline splits at the newline only, so a CRLF file leaves the CR here. Values are cut
        // from view untrimmed and would otherwise carry it.
        if (!view.empty() && view.back() == '\r') {
            view.remove_suffix(1);
        }
        const std::string_view trimmed = TrimBlanks(view);
        if (trimmed.starts_with('[')) {
            const auto close = trimmed.find(']');
            if (close != std::string_view::npos) {
                // For "[ Main ] x" the section becomes "main"; whatever follows the bracket is
                // ignored. A line with no closing bracket falls through and is treated like any
                // other line.
                section = Lowered(TrimBlanks(trimmed.substr(1, close - 1)));
                inSection = true;
                continue;
            }
        }
        // Entries ahead of the first section header belong to no section and are dropped.
        if (!inSection) {
            continue;
        }
        // The first '=' divides the line, so "a=b=c" gives key "a" and value "b=c". Lines without
        // one, such as blank lines, are passed over.
        const auto equals = view.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // The first entry of a key wins, as a reader scanning the file would find it.
        file.m_values.try_emplace({section, Lowered(TrimBlanks(view.substr(0, equals)))},
                                  CutUtf8(view.substr(equals + 1), kProfileValueLimit));
    }
    return file;
}

std::optional<std::string> ProfileFile::Value(std::string_view section,
                                              std::string_view key) const {
    // The names are normalised just as Read stored them; both sides must change together or
    // lookups stop matching.
    const auto it =
        m_values.find(std::make_pair(Lowered(TrimBlanks(section)), Lowered(TrimBlanks(key))));
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::string> ReadProfileString(const std::string& filePath, std::string_view section,
                                             std::string_view key) {
    // Parses the whole file for one value; for several lookups, keep a ProfileFile instead.
    const auto file = ProfileFile::Read(filePath);
    return file ? file->Value(section, key) : std::nullopt;
}

}  // namespace platform
