// SPDX-License-Identifier: MIT
#include "WireText.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

namespace kemo::recorder {
namespace {

// Converts file names between a Windows code page and UTF-8 through iconv, and measures code-page
// names in characters. A WireText holds two converters, one for each direction, opened once with
// the names in this table and reused from call to call. The strict conversions give up on the
// first character that does not convert; the replacing one tries the strict way first and goes
// character by character only when that fails. Character lengths come from the lead-byte ranges
// alone, without iconv.
const char* IconvName(int codePage) {
    switch (codePage) {
        case 1250:
            return "CP1250";
        case 1251:
            return "CP1251";
        case 1252:
            return "CP1252";
        case 1254:
            return "CP1254";
        case 932:
            return "CP932";
        case 936:
            return "CP936";
        case 949:
            return "CP949";
        case 950:
            return "CP950";
        default:
            return nullptr;
    }
}

}  // namespace

bool IsSupportedCodePage(int codePage) {
    return IconvName(codePage) != nullptr;
}

// One iconv descriptor, closed with its owner.
class WireText::Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (IsOpen()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::optional<std::string> Convert(std::string_view in) {
        if (!IsOpen()) {
            return std::nullopt;
        }
        // The descriptor outlives a call, so a name that failed halfway must not leave its state
        // to the next one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
        std::string out;
        std::array<char, 256> buffer{};
        char* inPtr = const_cast<char*>(in.data());  // iconv's signature; it does not write
        std::size_t inLeft = in.size();
        while (true) {
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t rc = iconv(m_cd, inLeft > 0 ? &inPtr : nullptr,
                                         inLeft > 0 ? &inLeft : nullptr, &outPtr, &outLeft);
            // Output is taken before the result is looked at, because a round that ends in E2BIG
            // has also filled the buffer. Converted text of 300 bytes arrives as up to 256 and
            // then the rest, while iconv itself moves inPtr and inLeft forward.
            out.append(buffer.data(), buffer.size() - outLeft);
            if (rc != static_cast<std::size_t>(-1)) {
                if (inLeft == 0) {
                    return out;
                }
                continue;
            }
            // E2BIG only means the buffer is full, so the loop goes on with an empty one. Any
            // other error drops what was converted so far: the caller gets the whole name or
            // nothing.
            if (errno != E2BIG) {
                return std::nullopt;  // unmappable or cut in the middle of a character
            }
        }
    }

private:
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t m_cd;
};

// The fallback is settled before the converters are opened, so IconvName cannot return null for
// them.
WireText::WireText(int codePage) : m_codePage(IsSupportedCodePage(codePage) ? codePage : 1252) {
    m_toUtf8 = std::make_unique<Converter>("UTF-8", IconvName(m_codePage));
    m_toWire = std::make_unique<Converter>(IconvName(m_codePage), "UTF-8");
}

// Defined here because unique_ptr needs the complete Converter to delete it.
WireText::~WireText() = default;

bool WireText::IsDoubleByte() const {
    return m_codePage == 932 || m_codePage == 936 || m_codePage == 949 || m_codePage == 950;
}

// The index must lie inside the name. In 932 the bytes 0x83 0x5C give 2 and 0xB1 gives 1; a lead
// byte that ends the name gives 1, so stepping by the result never passes the end.
std::size_t WireText::CharacterBytes(std::string_view wire, std::size_t at) const {
    const auto byte = static_cast<unsigned char>(wire[at]);
    // Shift-JIS keeps single-byte katakana between its two lead-byte ranges.
    const bool lead = m_codePage == 932
                          ? (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)
                          : IsDoubleByte() && byte >= 0x81 && byte <= 0xFE;
    return lead && at + 1 < wire.size() ? 2 : 1;
}

std::size_t WireText::CharacterCount(std::string_view wire) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < wire.size(); ++count) {
        i += CharacterBytes(wire, i);
    }
    return count;
}

std::optional<std::string> WireText::ToUtf8(std::string_view wire) {
    return m_toUtf8->Convert(wire);
}

std::optional<std::string> WireText::ToWire(std::string_view utf8) {
    return m_toWire->Convert(utf8);
}

std::string WireText::ToWireReplacing(std::string_view utf8) {
    if (auto whole = ToWire(utf8)) {
        return *std::move(whole);
    }
    std::string wire;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how long the sequence should be. A stray continuation byte such as
        // 0x80 falls through to 1, so the loop still moves on.
        std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 1;
        // A sequence cut off by the end of the name is shortened to what is there; it then fails
        // to convert and becomes one '_'. In 1252 the bytes 0x61 0xEA 0xB0 0x80 give "a_".
        length = std::min(length, utf8.size() - i);
        if (auto character = ToWire(utf8.substr(i, length))) {
            wire += *character;
        } else {
            wire += '_';
        }
        i += length;
    }
    return wire;
}

}  // namespace kemo::recorder
