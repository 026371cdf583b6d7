// SPDX-License-Identifier: MIT
#include "DeviceText.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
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

    // Converts all of input; on an unconvertible byte calls onInvalid, which returns false to
    // give up or true after it has appended a replacement (the byte is then skipped).
    template <typename OnInvalid>
    bool Run(std::string_view input, std::string& output, OnInvalid onInvalid) {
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
            if (!onInvalid(output)) {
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
    Converter converter(CodePageName(codePage).c_str(), "UTF-8");
    if (!converter.Valid()) {
        return std::nullopt;
    }
    std::string wire;
    if (!converter.Run(utf8, wire, [](std::string&) { return false; })) {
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
    converter.Run(wire, utf8, [](std::string& out) {
        out += "\xEF\xBF\xBD";
        return true;
    });
    return utf8;
}

}  // namespace kemo
