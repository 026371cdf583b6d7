// SPDX-License-Identifier: MIT
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "platform/Clock.h"

namespace kemo::kemoctl {
namespace {

// Draws a transfer's progress on one terminal line, returning to its start for each redraw and
// padding over what the last one left. Each enabled call feeds the rate estimate, but the line is
// rewritten only when the percentage changes or enough time has passed. The percentage, tick and
// width of the last drawing are kept between calls to decide this, and the two formatters supply
// the speed and time left.
constexpr int kBarWidth = 30;
// A slow transfer still shows its speed and time left changing, not only each new percent.
constexpr std::uint32_t kRedrawMs = 1000;

}  // namespace

std::string FormatRate(std::uint64_t n) {
    constexpr std::uint64_t kKb = 1024;
    constexpr std::uint64_t kMb = kKb * 1024;
    constexpr std::uint64_t kGb = kMb * 1024;
    char text[48];
    if (n < kKb) {
        std::snprintf(text, sizeof text, "%llu B/s", static_cast<unsigned long long>(n));
    } else if (n < kMb) {
        std::snprintf(text, sizeof text, "%llu KB/s", static_cast<unsigned long long>(n / kKb));
    } else if (n < kGb) {
        // Tenths are cut off, not rounded, so the digit stays within 0 to 9. 1500000 bytes are
        // 1464 whole KB: 1 MB and 440 KB over, and 440 * 10 / 1024 is 4, giving "1.4 MB/s".
        std::snprintf(text, sizeof text, "%llu.%llu MB/s", static_cast<unsigned long long>(n / kMb),
                      static_cast<unsigned long long>((n / kKb) % 1024 * 10 / 1024));
    } else {
        std::snprintf(text, sizeof text, "%llu.%llu GB/s", static_cast<unsigned long long>(n / kGb),
                      static_cast<unsigned long long>((n / kMb) % 1024 * 10 / 1024));
    }
    return text;
}

std::string FormatTimeLeft(std::uint64_t seconds) {
    char text[48];
    const auto hours = static_cast<unsigned long long>(seconds / 3600);
    const auto minutes = static_cast<unsigned long long>(seconds / 60 % 60);
    const auto rest = static_cast<unsigned long long>(seconds % 60);
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", hours, minutes, rest);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", minutes, rest);
    }
    return text;
}

ProgressBar::ProgressBar(std::ostream& out, bool enabled, std::string_view label)
    : m_out(out), m_enabled(enabled), m_label(label) {}

ProgressBar::~ProgressBar() {
    // The percentage starts at -1, so a bar that was never drawn adds no empty line.
    if (m_shownPercent >= 0) {
        m_out << '\n';
        m_out.flush();
    }
}

void ProgressBar::Show(std::uint64_t done, std::uint64_t total) {
    if (!m_enabled) {
        return;
    }
    // Keeps the percentage at 100 or below; above it, the count of dots would go negative and turn
    // huge in the cast to size_t.
    done = std::min(done, total);
    // Ticks are compared by unsigned subtraction, which stays right when the 32-bit count wraps
    // past zero.
    const std::uint32_t now = platform::TickCount();
    m_rate.Add(now, done);
    // An empty total counts as complete, which also avoids dividing by zero.
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    // Redrawing only on a new percentage, or now and then, keeps a large transfer from flooding
    // the terminal.
    if (percent == m_shownPercent && now - m_shownTick < kRedrawMs) {
        return;
    }
    m_shownPercent = percent;
    m_shownTick = now;
    const int filled = percent * kBarWidth / 100;
    std::string line = m_label + " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] ";
    const std::string percentText = std::to_string(percent);
    // Pads the number to three columns, so the text after it does not shift between 9, 10 and 100
    // percent.
    line.append(3 - std::min<std::size_t>(3, percentText.size()), ' ');
    line += percentText + "% " + std::to_string(done) + "/" + std::to_string(total) + " bytes";
    if (const auto speed = m_rate.BytesPerSecond()) {
        line += "  " + FormatRate(*speed);
        if (const auto left = m_rate.SecondsLeft(total)) {
            line += "  " + FormatTimeLeft(*left) + " left";
        }
    }
    // A shorter line than the last one would leave the end of the old one behind.
    const std::size_t width = line.size();
    line.append(m_shownWidth > width ? m_shownWidth - width : 0, ' ');
    m_shownWidth = width;
    m_out << '\r' << line;
    m_out.flush();
}

}  // namespace kemo::kemoctl
