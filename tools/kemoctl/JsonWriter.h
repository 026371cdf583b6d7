// SPDX-License-Identifier: MIT
#pragma once

// The one JSON document a command prints for --json, built as it is written: commas, nesting
// and the escaping of strings are kept right here, so a command only names its fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kemo::kemoctl {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of an object.
    JsonWriter& Key(std::string_view name);
    // UTF-8 text; a byte that is not part of well-formed UTF-8 is written as U+FFFD.
    JsonWriter& String(std::string_view utf8);
    JsonWriter& Number(std::uint64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // The document, ending in a newline once the outermost value is closed.
    const std::string& Text() const { return m_text; }

private:
    void BeforeValue();

    std::string m_text;
    std::vector<bool> m_hasMembers;  // one per open object or array
    bool m_afterKey = false;
};

// A name from the recorder (code-page bytes) as KEY: its text, each byte the code page cannot
// decode written <HH> as device paths take it back; and then, only for such a name, as
// KEY_bytes: the device's bytes as an array of numbers.
void WriteJsonName(JsonWriter& json, std::string_view key, std::string_view wireName, int codePage);

// "YYYY-MM-DDTHH:MM:SS+HH:MM": a time of the recorder's clock, which runs on the PC's local
// time, with the PC's offset from UTC at that time. Empty for a time that does not exist.
std::string IsoLocalTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace kemo::kemoctl
