// SPDX-License-Identifier: MIT
#include "RecorderConfig.h"

#include <charconv>
#include <limits>
#include <optional>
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
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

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

}  // namespace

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
        config.busSpeed = ParseBusSpeed(*speed).value_or(config.busSpeed);
    }
    std::uint64_t unplugAfter = 0;
    ReadNumber(file, "Faults", "UnplugAfterBytes", unplugAfter);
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

}  // namespace kemo::recorder
