// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/usb/BusSpeed.h"

namespace kemo::recorder {

// How an emulated recorder behaves. LoadRecorderConfig fills it from DIR/recorder.ini; tests
// set the fields directly. The file's keys (numbers decimal or 0x-hex; a key that is missing or
// does not parse keeps its default):
//   [Firmware] Name=KEMO Recorder   FirstVersion=0x0102   SecondVersion=0x0304
//   [Storage]  SystemTotalBytes=268435456   SdCardTotalBytes=2097152000
//   [Timing]   PendingBusyMs=200   ReceiveBufferBytes=131072   DrainBytesPerMs=65536
//   [Bus]      Speed=high   (full, high or unlimited: the USB port the recorder is plugged into)
//   [Faults]   UnplugAfterBytes=N  (pulls the cable after N bytes moved; for trying failures)
//   [Text]     CodePage=1252   (1250, 1251, 1252, 1254, 932, 936, 949, 950; others ignored;
//              written by OpenRecorderConfig when the recorder is first opened)
// The SD card (area D) is present while the folder DIR/D exists.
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

    // The port the recorder hangs on. A configuration built by hand gets a bus that costs no
    // time; recorder.ini's default is a high-speed port, as a real recorder has.
    usb::BusSpeed busSpeed = usb::BusSpeed::Unlimited;

    // Armed when the recorder starts.
    std::optional<std::uint64_t> unplugAfterBytes;
};

// Reads DIR/recorder.ini over the defaults (codePage is the caller's unless the file sets it).
RecorderConfig LoadRecorderConfig(const std::filesystem::path& root, int defaultCodePage);

// The recorder's configuration for a program that opens it. A recorder keeps the code page it
// was created with, as a real one keeps its firmware's: when recorder.ini names none, the
// opener's code page is written into it (the file made if need be) and stays the recorder's
// for every later opener. The file is written only then, and replaced whole, never cut. Should
// the write fail, problem says why, the file stays as it was, the opener's code page holds
// this time and the next opener tries again.
RecorderConfig OpenRecorderConfig(const std::filesystem::path& root, int openerCodePage,
                                  std::string* problem = nullptr);

}  // namespace kemo::recorder
