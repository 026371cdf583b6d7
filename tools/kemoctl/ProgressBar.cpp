// SPDX-License-Identifier: MIT
#include "ProgressBar.h"

#include <algorithm>

namespace kemo::kemoctl {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, bool enabled, std::string_view label)
    : m_out(out), m_enabled(enabled), m_label(label) {}

ProgressBar::~ProgressBar() {
    if (m_shownPercent >= 0) {
        m_out << '\n';
        m_out.flush();
    }
}

void ProgressBar::Show(std::uint64_t done, std::uint64_t total) {
    if (!m_enabled) {
        return;
    }
    done = std::min(done, total);
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    // Redrawing only on a new percentage keeps a large transfer from flooding the terminal.
    if (percent == m_shownPercent) {
        return;
    }
    m_shownPercent = percent;
    const int filled = percent * kBarWidth / 100;
    std::string line = "\r" + m_label + " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] ";
    const std::string percentText = std::to_string(percent);
    line.append(3 - std::min<std::size_t>(3, percentText.size()), ' ');
    line += percentText + "% " + std::to_string(done) + "/" + std::to_string(total) + " bytes";
    m_out << line;
    m_out.flush();
}

}  // namespace kemo::kemoctl
