// SPDX-License-Identifier: MIT
#include "LocalTime.h"

namespace platform {

// Fills a tm from calendar fields and lets mktime both convert and normalise it.
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second,
                        std::tm* normalised) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Negative makes mktime work out summer time itself; zero would assert standard time.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (normalised != nullptr) {
        *normalised = local;
    }
    return when;
}

}  // namespace platform
