// SPDX-License-Identifier: MIT
#pragma once

// KEMO's logging categories: kemo.link (requests and replies on the channel), kemo.usb (the
// recorder's coming and going on USB, and why it could not be used) and kemo.ui (what the
// window does about it). All are silent until Qt's logging rules switch them on, for example
// QT_LOGGING_RULES='kemo.*.debug=true'.

#include <QLoggingCategory>

namespace kemo::app {

Q_DECLARE_LOGGING_CATEGORY(LinkLog)
Q_DECLARE_LOGGING_CATEGORY(UsbLog)
Q_DECLARE_LOGGING_CATEGORY(UiLog)

// Sends what the link and the USB layer say to their categories. Called once at start-up,
// before the device stack runs.
void RouteLowerLayerLog();

}  // namespace kemo::app
