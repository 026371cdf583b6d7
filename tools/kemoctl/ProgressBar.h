// SPDX-License-Identifier: MIT
#pragma once

// A one-line transfer progress bar, redrawn in place. Drawn only when enabled (stderr is a
// terminal), so redirected output stays free of carriage returns.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kemo::kemoctl {

class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool enabled, std::string_view label);
    // Ends the bar's line, so whatever is written next starts on a line of its own.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(std::uint64_t done, std::uint64_t total);

private:
    std::ostream& m_out;
    bool m_enabled;
    std::string m_label;
    int m_shownPercent = -1;
};

}  // namespace kemo::kemoctl
