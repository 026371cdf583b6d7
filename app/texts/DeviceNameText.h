// SPDX-License-Identifier: MIT
#pragma once

// How the panes show a device name that holds bytes the program's code page cannot decode:
// with replacement characters, and a tooltip that gives the bytes. The name itself (with its
// escapes) stays what paths are built from.

#include <QString>

namespace kemo::app {

// The name with each undecodable byte shown as U+FFFD.
QString ShownDeviceName(const QString& name);
// "label: 81 41 2E ..." when the name holds undecodable bytes, else empty.
QString DeviceNameBytesTip(const QString& name);
// The name a typed name becomes on the device (in the code page, cut to its length), in the
// form entry names take; empty when the code page cannot hold it.
QString NameAsSent(const QString& typed);
// Whether a typed name holds a character no name on the recorder may hold (the separators, the
// wildcards, quotes, angle brackets, the bar, control characters), or ends in a dot or a blank,
// which the recorder's file system drops.
bool NameRefusedByRecorder(const QString& typed);
// The device path as the recorder stores it: every name cut to its length, as requests send
// it. A path the code page cannot hold comes back as it is (nothing was sent for it).
QString StoredDevicePath(const QString& path);

}  // namespace kemo::app
