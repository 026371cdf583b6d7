// SPDX-License-Identifier: MIT
#include "NameShortening.h"

#include <algorithm>

namespace kemo {
namespace {

// Bytes of the character at text[at]; a lead byte at the very end stands alone.
std::size_t CharacterBytes(std::string_view text, std::size_t at, int codePage) {
    // The result never passes the end of the text, so loops that step by it finish exactly at
    // size().
    return IsLeadByte(static_cast<unsigned char>(text[at]), codePage) && at + 1 < text.size() ? 2
                                                                                              : 1;
}

// One name, no separators in it.
std::string ShortenName(std::string_view name, int codePage) {
    // The last dot that is a character of its own; a dot at position 0 starts no extension.
    std::size_t dot = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); i += CharacterBytes(name, i, codePage)) {
        if (name[i] == '.' && i != 0) {
            dot = i;
        }
    }
    // Without a dot, npos makes this the whole name.
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot);

    // An extension of 38 characters or more still leaves the base its first character.
    const std::size_t extensionChars = DeviceCharacterCount(extension, codePage);
    // The dot counts as part of the extension: ".txt" takes 4 of the 38 characters and leaves 34
    // for the base. The comparison also keeps the unsigned subtraction from wrapping.
    const std::size_t limit =
        extensionChars < kMaxDeviceNameChars ? kMaxDeviceNameChars - extensionChars : 1;
    // A base that never reaches the limit is kept whole.
    std::size_t cut = base.size();
    std::size_t characters = 0;
    for (std::size_t i = 0; i < base.size();) {
        i += CharacterBytes(base, i, codePage);
        if (++characters == limit) {
            cut = i;
            break;
        }
    }
    std::string result(base.substr(0, cut));
    result.append(extension);
    return result;
}

}  // namespace

std::size_t LastSeparator(std::string_view path, int codePage) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); i += CharacterBytes(path, i, codePage)) {
        if (path[i] == '\\') {
            last = i;
        }
    }
    return last;
}

std::string_view WithoutTrailingSeparators(std::string_view path, int codePage) {
    // Each round rescans from the start, because only that tells a separator from a 0x5C that ends
    // a two-byte character: in code page 932 the bytes 0x83 0x5C are one character and stay. The
    // empty test comes first so that size() - 1 cannot wrap.
    while (!path.empty() && LastSeparator(path, codePage) == path.size() - 1) {
        path.remove_suffix(1);
    }
    return path;
}

std::size_t DeviceCharacterCount(std::string_view name, int codePage) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size(); i += CharacterBytes(name, i, codePage)) {
        ++count;
    }
    return count;
}

std::string ShortenDeviceName(std::string_view path, int codePage) {
    // Trailing separators must go first, or the last component would be empty and nothing would be
    // cut. "A\B\" becomes "A\B", whose name starts at 2.
    path = WithoutTrailingSeparators(path, codePage);
    const auto slash = LastSeparator(path, codePage);
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string result(path.substr(0, nameStart));
    result.append(ShortenName(path.substr(nameStart), codePage));
    return result;
}

std::string ShortenDevicePath(std::string_view path, int codePage) {
    std::string result;
    result.reserve(path.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); i += CharacterBytes(path, i, codePage)) {
        if (path[i] == '\\') {
            // Between doubled separators the name is empty and stays empty, so both separators
            // survive.
            result.append(ShortenName(path.substr(start, i - start), codePage));
            result.push_back('\\');
            start = i + 1;
        }
    }
    // After a trailing separator, start equals size() and this adds nothing.
    result.append(ShortenName(path.substr(start), codePage));
    return result;
}

}  // namespace kemo
