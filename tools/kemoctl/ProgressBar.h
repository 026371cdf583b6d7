// SPDX-License-Identifier: MIT
#pragma once

// A one-line transfer progress bar, redrawn in place, with the speed over the last seconds and
// the time left. Drawn only when enabled (stderr is a terminal), so redirected output stays
// free of carriage returns.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "link/TransferRate.h"

namespace kemo::kemoctl {

class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool enabled, std::string_view label);
    // Ends the bar's line, so whatever is written next starts on a line of its own.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Bytes moved so far of the total, seen now (the platform's tick count).
    void Show(std::uint64_t done, std::uint64_t total);

private:
    std::ostream& m_out;
    bool m_enabled;
    std::string m_label;
    int m_shownPercent = -1;
    std::uint32_t m_shownTick = 0;
    std::size_t m_shownWidth = 0;
    TransferRate m_rate;
};

// "512 B/s", "97 KB/s", "1.4 MB/s": the size rule of the window, per second.
std::string FormatRate(std::uint64_t bytesPerSecond);
// "0:07", "12:30", "1:02:03".
std::string FormatTimeLeft(std::uint64_t seconds);

}  // namespace kemo::kemoctl
