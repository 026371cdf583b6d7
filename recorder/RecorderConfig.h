// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kemo::recorder {

// How an emulated recorder behaves. LoadRecorderConfig fills it from DIR/recorder.ini; tests
// set the fields directly.
struct RecorderConfig {
    std::filesystem::path root;  // DIR: storage areas DIR/C and DIR/D, images in DIR/firmware

    // Capacities reported by drive information (they fit the 32-bit fields).
    std::uint32_t systemTotalBytes = 256u * 1024 * 1024;
    std::uint32_t sdCardTotalBytes = 2000u * 1024 * 1024;

    std::string firmwareName = "KEMO Recorder";
    std::uint16_t firstVersion = 0x0102;   // shown as 1.2
    std::uint16_t secondVersion = 0x0304;  // shown as 3.4

    int codePage = 1252;  // the code page of names on the wire

    // Pending commands (format, make folder, rename, delete file, delete folder) stay busy
    // this long before they answer.
    std::uint32_t pendingBusyMs = 200;

    // Download receive buffer: its size and how fast it drains into storage.
    std::uint32_t receiveBufferBytes = 128 * 1024;
    std::uint32_t drainBytesPerMs = 64 * 1024;
};

// Reads DIR/recorder.ini over the defaults (codePage is the caller's unless the file sets it).
RecorderConfig LoadRecorderConfig(const std::filesystem::path& root, int defaultCodePage);

}  // namespace kemo::recorder
