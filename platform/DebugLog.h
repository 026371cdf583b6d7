// SPDX-License-Identifier: MIT
#pragma once

// What the lower layers say about their work, for a bug report. Nothing is written unless the
// program installs a sink that listens to the area; the desktop program routes each area to a
// logging category of its own.

#include <string_view>

namespace platform {

enum class LogArea { Link, Usb };

struct LogSink {
    bool (*enabled)(LogArea area) = nullptr;
    void (*write)(LogArea area, std::string_view message) = nullptr;
};

// Installed once at start-up, before any thread of the lower layers runs; an empty sink stops
// all messages.
void SetLogSink(LogSink sink);

// Lets a caller skip building a message that nobody reads.
bool LogEnabled(LogArea area);

void Log(LogArea area, std::string_view message);

}  // namespace platform
