// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>

namespace platform {

// The moment a wall-clock time names in this machine's zone, the zone's rule for that day
// deciding summer time; -1 where mktime finds none. normalised, when given, receives the
// time as mktime moved it (a day past the month's end into the next month, say).
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second,
                        std::tm* normalised = nullptr);

}  // namespace platform
