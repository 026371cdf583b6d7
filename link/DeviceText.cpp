// SPDX-License-Identifier: MIT
#include "DeviceText.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

namespace kemo {
namespace {

std::atomic<int> g_wireCodePage{1252};

// Owns one conversion descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; on an unconvertible byte calls onInvalid(output, byte), which
    // returns false to give up or true after it has appended a replacement (the byte is then
    // skipped).
    template <typename OnInvalid>
    bool Run(std::string_view input, std::string& output, OnInvalid onInvalid) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // a failed run may have left state
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[256];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t r = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (r != static_cast<std::size_t>(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (a character cut short at the end).
            if (!onInvalid(output, static_cast<unsigned char>(*in))) {
                return false;
            }
            ++in;
            --inLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return true;
    }

private:
    iconv_t m_cd;
};

std::string CodePageName(int codePage) {
    return "CP" + std::to_string(codePage);
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Byte b travels inside host text as U+10FE00 + b, four bytes of UTF-8: F4 8F B8..BB 80..BF.
void AppendEscape(std::string& out, unsigned char byte) {
    out += '\xF4';
    out += '\x8F';
    out += static_cast<char>(0xB8 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

// The byte an escape at text[at] stands for, if one starts there.
std::optional<unsigned char> EscapeAt(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) {
        return std::nullopt;
    }
    const auto b2 = static_cast<unsigned char>(text[at + 2]);
    const auto b3 = static_cast<unsigned char>(text[at + 3]);
    if (static_cast<unsigned char>(text[at]) != 0xF4 ||
        static_cast<unsigned char>(text[at + 1]) != 0x8F || b2 < 0xB8 || b2 > 0xBB ||
        (b3 & 0xC0) != 0x80) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(((b2 & 0x03) << 6) | (b3 & 0x3F));
}

// A backslash right after a byte of 0x81 or more: in a double-byte code page it may be the
// second byte of a character.
bool IsTrailBackslash(std::string_view wire, std::size_t at) {
    return at > 0 && wire[at] == '\\' && static_cast<unsigned char>(wire[at - 1]) >= 0x81;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Converts text without escapes; false when the code page cannot hold it.
// An unknown code page fails even for empty text.
bool AppendConverted(std::string_view utf8, int codePage, std::string& wire) {
    Converter converter(CodePageName(codePage).c_str(), "UTF-8");
    return converter.Valid() &&
           converter.Run(utf8, wire, [](std::string&, unsigned char) { return false; });
}

}  // namespace

void SetWireCodePage(int codePage) {
    g_wireCodePage.store(codePage);
}

int WireCodePage() {
    return g_wireCodePage.load();
}

int CodePageForLanguage(int languageId) {
    const int primary = languageId & 0x3FF;
    switch (primary) {
        case 0x12:  // Korean
            return 949;
        case 0x11:  // Japanese
            return 932;
        case 0x04:  // Chinese: simplified for the mainland and Singapore, traditional elsewhere
            return (languageId == 0x0804 || languageId == 0x1004) ? 936 : 950;
        case 0x19:  // Russian
        case 0x22:  // Ukrainian
        case 0x23:  // Belarusian
        case 0x02:  // Bulgarian
        case 0x2F:  // Macedonian
            return 1251;
        case 0x05:  // Czech
        case 0x0E:  // Hungarian
        case 0x15:  // Polish
        case 0x18:  // Romanian
        case 0x1B:  // Slovak
        case 0x24:  // Slovenian
        case 0x1C:  // Albanian
            return 1250;
        case 0x1F:  // Turkish
            return 1254;
        default:
            return 1252;
    }
}

bool IsLeadByte(unsigned char byte, int codePage) {
    switch (codePage) {
        case 932:
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:
        case 949:
        case 950:
            return byte >= 0x81 && byte <= 0xFE;
        default:
            return false;
    }
}

std::optional<std::string> ToDeviceText(std::string_view utf8, int codePage) {
    if (!IsValidUtf8(utf8)) {
        return std::nullopt;
    }
    std::string wire;
    std::size_t start = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (const auto byte = EscapeAt(utf8, i)) {
            if (!AppendConverted(utf8.substr(start, i - start), codePage, wire)) {
                return std::nullopt;
            }
            wire += static_cast<char>(*byte);
            i += 3;
            start = i + 1;
        }
    }
    if (!AppendConverted(utf8.substr(start), codePage, wire)) {
        return std::nullopt;
    }
    return wire;
}

std::string FromDeviceText(std::string_view wire, int codePage) {
    Converter converter("UTF-8", CodePageName(codePage).c_str());
    std::string utf8;
    if (!converter.Valid()) {
        for (char c : wire) {
            utf8 += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
        }
        return utf8;
    }
    converter.Run(wire, utf8, [](std::string& out, unsigned char) {
        out += kReplacement;
        return true;
    });
    return utf8;
}

std::string FromDeviceName(std::string_view wire, int codePage) {
    std::string host;
    Converter toHost("UTF-8", CodePageName(codePage).c_str());
    if (!toHost.Valid()) {
        for (std::size_t i = 0; i < wire.size(); ++i) {
            const auto byte = static_cast<unsigned char>(wire[i]);
            if (byte < 0x80 && !IsTrailBackslash(wire, i)) {
                host += wire[i];
            } else {
                AppendEscape(host, byte);
            }
        }
        return host;
    }
    bool trailBackslash = false;
    for (std::size_t i = 0; i < wire.size() && !trailBackslash; ++i) {
        trailBackslash = IsTrailBackslash(wire, i);
    }
    if (!trailBackslash) {
        toHost.Run(wire, host, [](std::string& out, unsigned char byte) {
            AppendEscape(out, byte);
            return true;
        });
        if (ToDeviceText(host, codePage) == std::optional<std::string>(wire)) {
            return host;
        }
        host.clear();
    }
    // Character by character: some code pages give two byte sequences the same character,
    // and the way back picks one of them; such a character is kept as its bytes, so the name
    // still reaches its file. A backslash the code page leaves alone after a byte of 0x81 or
    // more is the second byte of a character in the recorder's code page, never a separator:
    // it is escaped too.
    Converter toWire(CodePageName(codePage).c_str(), "UTF-8");
    for (std::size_t i = 0; i < wire.size();) {
        const std::size_t width =
            IsLeadByte(static_cast<unsigned char>(wire[i]), codePage) && i + 1 < wire.size() ? 2
                                                                                             : 1;
        const std::string_view bytes = wire.substr(i, width);
        std::string character;
        std::string back;
        const auto refuse = [](std::string&, unsigned char) { return false; };
        if (!IsTrailBackslash(wire, i) && toHost.Run(bytes, character, refuse) &&
            toWire.Run(character, back, refuse) && back == bytes &&
            (width == 1 || character.find('\\') == std::string::npos)) {
            host += character;
        } else {
            for (const char c : bytes) {
                AppendEscape(host, static_cast<unsigned char>(c));
            }
        }
        i += width;
    }
    return host;
}

std::string ShownDeviceName(std::string_view hostName) {
    std::string shown;
    shown.reserve(hostName.size());
    for (std::size_t i = 0; i < hostName.size(); ++i) {
        if (EscapeAt(hostName, i)) {
            shown += kReplacement;
            i += 3;
        } else {
            shown += hostName[i];
        }
    }
    return shown;
}

bool HasUndecodedBytes(std::string_view hostName) {
    for (std::size_t i = 0; i < hostName.size(); ++i) {
        if (EscapeAt(hostName, i)) {
            return true;
        }
    }
    return false;
}

std::string EscapedBytesAsHex(std::string_view hostName) {
    std::string text;
    text.reserve(hostName.size());
    for (std::size_t i = 0; i < hostName.size(); ++i) {
        if (const auto byte = EscapeAt(hostName, i)) {
            text += '<';
            text += HexBytes(std::string(1, static_cast<char>(*byte)));
            text += '>';
            i += 3;
        } else {
            text += hostName[i];
        }
    }
    return text;
}

std::string HexAsEscapedBytes(std::string_view text) {
    std::string host;
    host.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 3 < text.size() && text[i + 3] == '>') {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                AppendEscape(host, static_cast<unsigned char>(high << 4 | low));
                i += 3;
                continue;
            }
        }
        host += text[i];
    }
    return host;
}

std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t minimum = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            minimum = 0x80;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            minimum = 0x800;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            minimum = 0x10000;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace kemo
