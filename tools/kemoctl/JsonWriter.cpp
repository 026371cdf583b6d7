// SPDX-License-Identifier: MIT
#include "JsonWriter.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "link/DeviceText.h"
#include "platform/LocalTime.h"

namespace kemo::kemoctl {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The allowed range of the second byte, which some lead bytes narrow: below A0 after E0, or
    // below 90 after F0, the form would be overlong, and above 8F after F4 it would pass U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are no leads, since they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first and keeps the reads of the later bytes inside the text.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

// Places the commas; each key and value passes through here before it is written. In {"a":1,"b":2}
// the key "a" finds the object's flag false and sets it, 1 only clears m_afterKey, and "b" finds
// the flag true and writes the comma.
void JsonWriter::BeforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMembers.empty()) {
        if (m_hasMembers.back()) {
            m_text += ',';
        }
        m_hasMembers.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    m_text += '{';
    // Pushed after BeforeValue, which must mark the enclosing object or array and not this new
    // one.
    m_hasMembers.push_back(false);
    return *this;
}

// Needs an open object: the stack holds no kind, so a mismatched end is not noticed. Closing the
// outermost one adds the final newline.
JsonWriter& JsonWriter::EndObject() {
    m_text += '}';
    m_hasMembers.pop_back();
    if (m_hasMembers.empty()) {
        m_text += '\n';
    }
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    m_text += '[';
    m_hasMembers.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    m_text += ']';
    m_hasMembers.pop_back();
    if (m_hasMembers.empty()) {
        m_text += '\n';
    }
    return *this;
}

// The name goes through String for its comma and escaping. m_afterKey is set only afterwards, or
// the name itself would use it up and the value would get a comma after the colon.
JsonWriter& JsonWriter::Key(std::string_view name) {
    String(name);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
    BeforeValue();
    m_text += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(utf8, i);
            // Only the one bad byte is replaced and the scan resumes at the next: C3 41 becomes
            // U+FFFD and "A".
            if (length == 0) {
                m_text += "\xEF\xBF\xBD";
                ++i;
            } else {
                m_text.append(utf8.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                m_text += "\\\"";
                break;
            case '\\':
                m_text += "\\\\";
                break;
            case '\n':
                m_text += "\\n";
                break;
            case '\r':
                m_text += "\\r";
                break;
            case '\t':
                m_text += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    m_text += escape;
                } else {
                    m_text += static_cast<char>(c);
                }
        }
        ++i;
    }
    m_text += '"';
    return *this;
}

JsonWriter& JsonWriter::Number(std::uint64_t value) {
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    m_text += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    m_text += "null";
    return *this;
}

void WriteJsonName(JsonWriter& json, std::string_view key, std::string_view wireName,
                   int codePage) {
    const std::string name = FromDeviceName(wireName, codePage);
    json.Key(key).String(EscapedBytesAsHex(name));
    // Tested on the decoded name, as the escaped text no longer tells an undecoded byte from a
    // literal "<83>".
    if (HasUndecodedBytes(name)) {
        json.Key(std::string(key) + "_bytes").BeginArray();
        // Through unsigned char byte 0x83 is written as 131; a negative char would become a huge
        // 64-bit number.
        for (const char byte : wireName) {
            json.Number(static_cast<unsigned char>(byte));
        }
        json.EndArray();
    }
}

std::string IsoLocalTime(int year, int month, int day, int hour, int minute, int second) {
    // Refuses fields out of range before the conversion can carry them over. The day is only held
    // to 31 here; 31 April passes and is caught below, where it comes back as 1 May.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
        hour < 0 || minute < 0 || second < 0) {
        return {};
    }
    std::tm local{};
    const std::time_t when = platform::LocalMoment(year, month, day, hour, minute, second, &local);
    // mktime moves a day past the month's end into the next month: such a date does not exist.
    if (when == static_cast<std::time_t>(-1) || local.tm_mday != day || local.tm_mon != month - 1) {
        return {};
    }
    const long offset = local.tm_gmtoff;
    // The offset is in seconds and its sign is printed apart: -12600 gives 210 minutes, shown as
    // "-03:30".
    const long minutes = std::labs(offset) / 60;
    char text[48];
    // A time in the gap a clock change skips is shown as mktime moved it, with its offset.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

}  // namespace kemo::kemoctl
