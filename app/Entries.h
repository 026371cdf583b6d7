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
    std::uint32_t size = 0;  // what the folder search reports (capped at 4 GiB - 1)
    QString type;
    std::time_t modified = 0;  // last write time; 0 when it cannot be read
    bool isFolder = false;
};

struct DeviceEntry {
    QString name;            // UTF-8, converted from the device's code page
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
