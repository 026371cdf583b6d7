// SPDX-License-Identifier: MIT
#include "DevicePath.h"

namespace kemo::recorder {
namespace {

// Turns path text from the host into an area and a list of checked UTF-8 names. ParseDevicePath
// cuts the path at its separators and passes each piece to CheckEntryName, which tests the wire
// bytes, converts them and tests the result with IsSafeDiskName. The first refusal ends the parse,
// and the path may then be partly filled, so use it only after Ok.
bool IsRefusedByte(unsigned char c) {
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return c < 0x20 || c == 0x7F;
    }
}

bool IsDotName(std::string_view name) {
    return name == "." || name == "..";
}

}  // namespace

bool IsSafeDiskName(std::string_view utf8Name) {
    if (utf8Name.empty() || IsDotName(utf8Name)) {
        return false;
    }
    // Testing single bytes is enough, because UTF-8 builds its multi-byte characters only from
    // bytes of 0x80 and above.
    for (const char c : utf8Name) {
        if (IsRefusedByte(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool IsCreatableName(std::string_view utf8Name) {
    return !utf8Name.empty() && utf8Name.back() != '.' && utf8Name.back() != ' ';
}

// The limit counts characters, not bytes: 38 double-byte characters pass with 76 bytes. utf8Name
// is written only on Ok.
Result CheckEntryName(std::string_view wireName, WireText& text, std::string& utf8Name) {
    if (wireName.empty() || IsDotName(wireName) ||
        text.CharacterCount(wireName) > kMaxNameCharacters) {
        return Result::BadName;
    }
    // Only single-byte characters can be separators; a trail byte that looks like a
    // backslash belongs to its character.
    for (std::size_t i = 0; i < wireName.size();) {
        const std::size_t width = text.CharacterBytes(wireName, i);
        if (width == 1 && IsRefusedByte(static_cast<unsigned char>(wireName[i]))) {
            return Result::BadName;
        }
        i += width;
    }
    auto converted = text.ToUtf8(wireName);
    if (!converted || !IsSafeDiskName(*converted)) {
        return Result::BadName;
    }
    utf8Name = std::move(*converted);
    return Result::Ok;
}

Result ParseDevicePath(std::string_view wirePath, WireText& text, DevicePath& path) {
    if (wirePath.size() < 2 || wirePath[1] != ':') {
        return Result::BadName;
    }
    switch (wirePath[0]) {
        case 'C':
        case 'c':
            path.area = Area::C;
            break;
        case 'D':
        case 'd':
            path.area = Area::D;
            break;
        default:
            return Result::BadName;
    }
    // Drops names left from an earlier parse; "C:" then returns with an empty list, the root.
    path.names.clear();
    std::string_view rest = wirePath.substr(2);
    if (rest.empty()) {
        return Result::Ok;
    }
    if (rest.front() != '\\') {
        return Result::BadName;  // "C:name" is relative to nothing the recorder knows
    }
    rest.remove_prefix(1);
    std::size_t start = 0;
    std::size_t i = 0;
    // Runs one step past the end so that the last name is cut too. "VOICE\A.WAV" yields "VOICE" at
    // i = 5 and "A.WAV" at i = 11.
    while (i <= rest.size()) {
        if (i == rest.size() || (rest[i] == '\\' && text.CharacterBytes(rest, i) == 1)) {
            const std::string_view wireName = rest.substr(start, i - start);
            const bool trailing = i == rest.size();
            // An empty piece is accepted only at the end, as in "C:\VOICE\"; between two
            // separators it reaches CheckEntryName and is refused.
            if (!(wireName.empty() && trailing)) {
                std::string utf8Name;
                if (const Result r = CheckEntryName(wireName, text, utf8Name); r != Result::Ok) {
                    return r;
                }
                path.names.push_back(std::move(utf8Name));
            }
            start = i + 1;
            ++i;
            continue;
        }
        i += text.CharacterBytes(rest, i);
    }
    return Result::Ok;
}

}  // namespace kemo::recorder
