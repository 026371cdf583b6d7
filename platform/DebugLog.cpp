// SPDX-License-Identifier: MIT
#include "DebugLog.h"

#include <atomic>

namespace platform {
namespace {

// Read from the USB event thread too; the pair is replaced whole only at start-up.
std::atomic<bool (*)(LogArea)> g_enabled{nullptr};
std::atomic<void (*)(LogArea, std::string_view)> g_write{nullptr};

}  // namespace

void SetLogSink(LogSink sink) {
    if (sink.enabled == nullptr || sink.write == nullptr) {
        sink = {};
    }
    g_enabled.store(nullptr);
    g_write.store(sink.write);
    g_enabled.store(sink.enabled);
}

bool LogEnabled(LogArea area) {
    const auto enabled = g_enabled.load();
    return enabled != nullptr && enabled(area);
}

void Log(LogArea area, std::string_view message) {
    const auto write = g_write.load();
    if (write != nullptr && LogEnabled(area)) {
        write(area, message);
    }
}

}  // namespace platform
