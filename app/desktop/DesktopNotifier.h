// SPDX-License-Identifier: MIT
#pragma once

// Tells the desktop that a batch of transfers has ended while the user works in another window,
// or that an import has brought recordings: a notification through
// org.freedesktop.Notifications on the session bus. Nothing is sent when there is no bus.

#include <QString>

#include <functional>

class QWidget;

namespace kemo::app {

enum class BatchEnd { Finished, Stopped };

// upload: device to PC; files: how many arrived; folder: where they went. Its action opens the
// PC folder after an upload and brings KEMO's window up after a download.
void NotifyBatchEnded(QWidget& window, bool upload, BatchEnd end, int files, const QString& folder);

// After an import that brought `count` recordings into `folder`: "N new recordings imported",
// shown whether or not the window is active, with an action that opens the folder.
void NotifyRecordingsImported(const QWidget& window, int count, const QString& folder);

// What opens a folder when the notification's action is chosen (the desktop's file manager,
// by default); tests put their own in.
void SetFolderOpener(std::function<void(const QString&)> opener);

// The name of a QDBusConnection to send to instead of the session bus (tests have a bus of
// their own); empty for the session bus.
void SetNotificationBusName(const QString& connectionName);

}  // namespace kemo::app
