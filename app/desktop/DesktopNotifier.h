// SPDX-License-Identifier: MIT
#pragma once

// Tells the desktop that a batch of transfers has ended while the user works in another window:
// a notification through org.freedesktop.Notifications on the session bus. Nothing is sent
// while the window is active, nor when there is no bus.

#include <QString>

class QWidget;

namespace kemo::app {

enum class BatchEnd { Finished, Stopped };

// upload: device to PC; folder: where the files went.
void NotifyBatchEnded(const QWidget& window, bool upload, BatchEnd end, const QString& folder);

// The name of a QDBusConnection to send to instead of the session bus (tests have a bus of
// their own); empty for the session bus.
void SetNotificationBusName(const QString& connectionName);

}  // namespace kemo::app
