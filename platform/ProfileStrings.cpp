// SPDX-License-Identifier: MIT
#include "ProfileStrings.h"

#include <fstream>

namespace platform {
namespace {

// Parses an INI file into a map and answers section and key lookups from that copy. Reading goes
// line by line, remembers the latest section header and files key=value lines under the pair of
// section and key. Names get the same trimming and ASCII lowering when stored and when looked up,
// so the two sides must change together. ReadProfileString pays for a full parse per lookup, while
// a kept ProfileFile answers many from one read.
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
    // The text is longer than maxBytes here, so text[cut] is in range. For "ab€" (5 bytes) and a
    // limit of 4, bytes 4 and 3 are continuation bytes and byte 2 is the lead, so the result is
    // "ab".
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut));
}

std::optional<ProfileFile> ProfileFile::Read(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    ProfileFile file;
    std::string section;
    // Kept apart from the name because "[]" opens a section whose name is empty; entries before
    // the first header are dropped.
    bool inSection = false;
    std::string line;
    bool firstLine = true;
    while (std::getline(in, line)) {
        std::string_view view(line);
        // Left in place, a UTF-8 byte order mark would hide the '[' of a header on the first line.
        if (firstLine && view.starts_with("\xEF\xBB\xBF")) {
            view.remove_prefix(3);
        }
        firstLine = false;
        if (!view.empty() && view.back() == '\r') {
            view.remove_suffix(1);
        }
        const std::string_view trimmed = TrimBlanks(view);
        if (trimmed.starts_with('[')) {
            const auto close = trimmed.find(']');
            // A '[' line without ']' is no header and may still be read as an entry below.
            if (close != std::string_view::npos) {
                section = Lowered(TrimBlanks(trimmed.substr(1, close - 1)));
                inSection = true;
                continue;
            }
        }
        if (!inSection) {
            continue;
        }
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
    const auto it =
        m_values.find(std::make_pair(Lowered(TrimBlanks(section)), Lowered(TrimBlanks(key))));
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::string> ReadProfileString(const std::string& filePath, std::string_view section,
                                             std::string_view key) {
    const auto file = ProfileFile::Read(filePath);
    return file ? file->Value(section, key) : std::nullopt;
}

}  // namespace platform
