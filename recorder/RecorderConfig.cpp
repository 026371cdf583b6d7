// SPDX-License-Identifier: MIT
#include "RecorderConfig.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "WireText.h"
#include "platform/ProfileStrings.h"

namespace kemo::recorder {
namespace {

// Decimal or 0x-prefixed hexadecimal; blanks around the number are allowed.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    int base = 10;
    // A bare "0x" is too short for this branch. It is parsed as decimal, stops at the x and is
    // rejected below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be used up, so "12ab" is rejected instead of being read as 12. A sign
    // is rejected too, since from_chars takes none for an unsigned value.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The field must already hold its default, because a missing key returns without touching it. The
// limit comes from the field's own type, so 4294967296 is refused for a 32-bit field but accepted
// for a 64-bit one.
template <typename T>
void ReadNumber(const std::string& file, std::string_view section, std::string_view key, T& field) {
    const auto text = platform::ReadProfileString(file, section, key);
    if (!text) {
        return;
    }
    // A value that is not a number, or does not fit, leaves the default.
    if (const auto value = ParseNumber(*text); value && *value <= std::numeric_limits<T>::max()) {
        field = static_cast<T>(*value);
    }
}

// Names compared without regard to ASCII case; anything else leaves the default.
std::optional<usb::BusSpeed> ParseBusSpeed(std::string_view text) {
    std::string name;
    for (const char c : text) {
        // Blanks are dropped wherever they stand, so " High " and "hi gh" both give "high".
        if (c != ' ' && c != '\t') {
            name.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        }
    }
    if (name == "full") {
        return usb::BusSpeed::Full;
    }
    if (name == "high") {
        return usb::BusSpeed::High;
    }
    if (name == "unlimited") {
        return usb::BusSpeed::Unlimited;
    }
    return std::nullopt;
}

// Tells whether a line is the header of the given section, ignoring ASCII case and blanks outside
// the brackets. Blanks inside count, so "[text]" matches Text but "[ Text ]" does not.
bool IsSectionLine(std::string_view line, std::string_view section) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                             line.back() == '\n')) {
        line.remove_suffix(1);
    }
    // The exact length, 6 for "[Text]", is what keeps both indexes in the loop below within range.
    if (line.size() != section.size() + 2 || line.front() != '[' || line.back() != ']') {
        return false;
    }
    for (std::size_t i = 0; i < section.size(); ++i) {
        const auto fold = [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        };
        if (fold(line[i + 1]) != fold(section[i])) {
            return false;
        }
    }
    return true;
}

// Puts CodePage=N into the [Text] section, adding the section when the file has none.
bool WriteCodePage(const std::filesystem::path& file, int codePage) {
    // The whole file is read and written back in binary mode, which leaves the other lines as they
    // were. The inner scope closes the input before the same path is opened for truncation.
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream content;
            content << in.rdbuf();
            text = content.str();
        }
    }
    const std::string entry = "CodePage=" + std::to_string(codePage) + "\n";
    std::size_t at = 0;
    bool inserted = false;
    // Walks the file line by line, with next just past the line break or at the end of the text.
    // The entry goes directly under the first matching header.
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (IsSectionLine(std::string_view(text).substr(at, next - at), "Text")) {
            // A header that ends the file without a line break needs one first, or the entry would
            // join the header's line.
            if (end == std::string::npos) {
                text += '\n';
            }
            text.insert(end == std::string::npos ? text.size() : next, entry);
            inserted = true;
            break;
        }
        at = next;
    }
    if (!inserted) {
        // The same holds for an unfinished last line before a new section is appended.
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        text += "[Text]\n" + entry;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the test lets a write error that was still buffered show up in the result.
    return static_cast<bool>(out.flush());
}

}  // namespace

// Starts from the defaults and lets recorder.ini override them key by key, so a missing file or
// key leaves a usable value. defaultCodePage applies unless the file names a supported code page.
RecorderConfig LoadRecorderConfig(const std::filesystem::path& root, int defaultCodePage) {
    RecorderConfig config;
    config.root = root;
    config.codePage = defaultCodePage;
    const std::string file = (root / "recorder.ini").string();

    if (auto name = platform::ReadProfileString(file, "Firmware", "Name")) {
        config.firmwareName = *name;
    }
    ReadNumber(file, "Firmware", "FirstVersion", config.firstVersion);
    ReadNumber(file, "Firmware", "SecondVersion", config.secondVersion);
    ReadNumber(file, "Storage", "SystemTotalBytes", config.systemTotalBytes);
    ReadNumber(file, "Storage", "SdCardTotalBytes", config.sdCardTotalBytes);
    ReadNumber(file, "Timing", "PendingBusyMs", config.pendingBusyMs);
    ReadNumber(file, "Timing", "ReceiveBufferBytes", config.receiveBufferBytes);
    ReadNumber(file, "Timing", "DrainBytesPerMs", config.drainBytesPerMs);
    config.busSpeed = usb::BusSpeed::High;
    if (const auto speed = platform::ReadProfileString(file, "Bus", "Speed")) {
        // An unknown speed name falls back to the High set just above.
        config.busSpeed = ParseBusSpeed(*speed).value_or(config.busSpeed);
    }
    std::uint64_t unplugAfter = 0;
    ReadNumber(file, "Faults", "UnplugAfterBytes", unplugAfter);
    // Zero, like a missing key, leaves unplugAfterBytes as it is.
    if (unplugAfter > 0) {
        config.unplugAfterBytes = unplugAfter;
    }
    std::uint32_t codePage = 0;
    ReadNumber(file, "Text", "CodePage", codePage);
    if (IsSupportedCodePage(static_cast<int>(codePage))) {
        config.codePage = static_cast<int>(codePage);
    }
    return config;
}

// Loads the settings and, when the file has no CodePage entry, writes down the code page in use.
// Once that is written, a later opener with a different code page still gets the recorded one.
RecorderConfig OpenRecorderConfig(const std::filesystem::path& root, int openerCodePage) {
    RecorderConfig config = LoadRecorderConfig(root, openerCodePage);
    const std::filesystem::path file = root / "recorder.ini";
    // A line that is there but names no code page we know is the user's to mend.
    if (!platform::ReadProfileString(file.string(), "Text", "CodePage") &&
        IsSupportedCodePage(config.codePage)) {
        WriteCodePage(file, config.codePage);
    }
    return config;
}

}  // namespace kemo::recorder
