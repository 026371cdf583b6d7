// SPDX-License-Identifier: MIT
#include "ProfileStrings.h"

#include <fstream>

namespace platform {
namespace {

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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut));
}

std::optional<std::string> ReadProfileString(const std::string& filePath, std::string_view section,
                                             std::string_view key) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string_view wantedSection = TrimBlanks(section);
    const std::string_view wantedKey = TrimBlanks(key);
    bool inSection = false;
    std::string line;
    bool firstLine = true;
    while (std::getline(in, line)) {
        std::string_view view(line);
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
            if (close != std::string_view::npos) {
                inSection =
                    EqualsIgnoringCase(TrimBlanks(trimmed.substr(1, close - 1)), wantedSection);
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
        if (EqualsIgnoringCase(TrimBlanks(view.substr(0, equals)), wantedKey)) {
            return CutUtf8(view.substr(equals + 1), kProfileValueLimit);
        }
    }
    return std::nullopt;
}

}  // namespace platform
