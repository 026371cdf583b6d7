// SPDX-License-Identifier: MIT
#include "LogCategories.h"

#include <QString>

#include "platform/DebugLog.h"

namespace kemo::app {

// Warnings would show by default; every message here is a debug one, so all stay silent.
Q_LOGGING_CATEGORY(LinkLog, "kemo.link", QtWarningMsg)
Q_LOGGING_CATEGORY(UsbLog, "kemo.usb", QtWarningMsg)
Q_LOGGING_CATEGORY(UiLog, "kemo.ui", QtWarningMsg)

namespace {

const QLoggingCategory& CategoryOf(platform::LogArea area) {
    return area == platform::LogArea::Usb ? UsbLog() : LinkLog();
}

}  // namespace

void RouteLowerLayerLog() {
    platform::SetLogSink({
        [](platform::LogArea area) { return CategoryOf(area).isDebugEnabled(); },
        [](platform::LogArea area, std::string_view message) {
            qCDebug(CategoryOf(area)).noquote()
                << QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
        },
    });
}

}  // namespace kemo::app
