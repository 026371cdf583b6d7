// SPDX-License-Identifier: MIT
#pragma once

// One file on the recorder that an import may bring, as its folder listing shows it.

#include <cstdint>
#include <string>
#include <vector>

#include "link/LinkTypes.h"

namespace kemo::import {

struct RecordingDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // "YYYY-MM-DD HH:MM:SS"
    std::string Text() const;
    bool operator==(const RecordingDate&) const = default;
};

struct Recording {
    DeviceArea area = DeviceArea::System;
    std::string wirePath;   // code-page bytes, for requests
    std::string shownPath;  // UTF-8 with <HH> escapes: what lines show and the record keeps
    // The PC names of the folders between the recording folder and the file, and its own.
    std::vector<std::string> folders;
    std::string name;
    std::uint32_t size = 0;
    RecordingDate date;
};

}  // namespace kemo::import
