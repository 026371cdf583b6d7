// SPDX-License-Identifier: MIT
#pragma once

// Names cross between the wire's Windows code page and the UTF-8 names of files on disk here,
// strictly: a name that does not convert is refused, never guessed at.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kemo::recorder {

bool IsSupportedCodePage(int codePage);

class WireText {
public:
    // An unsupported code page falls back to 1252.
    explicit WireText(int codePage);
    ~WireText();
    WireText(const WireText&) = delete;
    WireText& operator=(const WireText&) = delete;

    int CodePage() const { return m_codePage; }
    // In a double-byte code page a lead byte takes the next byte with it, so that byte is
    // never a separator even when it looks like one.
    bool IsDoubleByte() const;
    // Length in bytes of the character starting at wire[at].
    std::size_t CharacterBytes(std::string_view wire, std::size_t at) const;
    // Characters of a wire name as the firmware counts them: a lead byte of the code page and
    // the byte after it are one, every other byte is one.
    std::size_t CharacterCount(std::string_view wire) const;

    std::optional<std::string> ToUtf8(std::string_view wire);
    std::optional<std::string> ToWire(std::string_view utf8);
    // The way FAT firmware stores a name its code page cannot hold: every character that does
    // not convert (and every byte that is not UTF-8) becomes '_'.
    std::string ToWireReplacing(std::string_view utf8);

private:
    class Converter;
    int m_codePage;
    std::unique_ptr<Converter> m_toUtf8;
    std::unique_ptr<Converter> m_toWire;
};

}  // namespace kemo::recorder
