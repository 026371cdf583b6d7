// SPDX-License-Identifier: MIT
#include "Recording.h"

#include <cstdio>

namespace kemo::import {

// Writes a date with zero-padded fields, as in "2024-03-05 07:08:09"; the import record compares
// entries by this text.
std::string RecordingDate::Text() const {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

}  // namespace kemo::import
