// SPDX-License-Identifier: MIT
#pragma once

// The records of the document's entry lists: one PC entry, one device entry.

#include <QString>

#include <cstdint>
#include <ctime>

namespace kemo::app {

struct PcEntry {
    QString name;
    QString path;
    std::uint64_t size = 0;  // what the folder search reports
    QString type;
    std::time_t modified = 0;  // last write time; 0 when it cannot be read
    bool isFolder = false;
};

struct DeviceEntry {
    // The name as the device's code page reads; a byte it cannot decode is kept as an escape
    // character (link/DeviceText.h), so that paths built from it send the device's own bytes.
    QString name;
    QString shownName;       // what the user sees: such bytes shown as U+FFFD
    QString nameBytes;       // the device's bytes of the name in hex when it has such bytes
    QString path;            // folder path (ending with a backslash) + name
    std::uint32_t size = 0;  // 0 for a folder
    QString type;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    QString date;  // "%04d-%02d-%02d   %02d:%02d:%02d"
    bool isFolder = false;
};

}  // namespace kemo::app
