// SPDX-License-Identifier: MIT
#include "DeviceNameText.h"

#include "Texts.h"
#include "link/DeviceText.h"
#include "link/NameShortening.h"
#include "link/RefusedNames.h"

namespace kemo::app {

// Adapts the link layer's std::string name functions to QString. Names are encoded first where
// shortening or the byte tip needs it, and each function picks its own answer when encoding fails.
QString ShownDeviceName(const QString& name) {
    return QString::fromStdString(kemo::ShownDeviceName(name.toStdString()));
}

QString DeviceNameBytesTip(const QString& name) {
    const std::string text = name.toStdString();
    if (!HasUndecodedBytes(text)) {
        return QString();
    }
    // The tip lists the encoded bytes; if encoding fails, only the label and a blank remain.
    const auto bytes = ToDeviceText(text);
    return Text("ETC", "IDS_NAME_BYTES") + QLatin1Char(' ') +
           QString::fromStdString(HexBytes(bytes.value_or(std::string())));
}

QString NameAsSent(const QString& typed) {
    const auto wire = ToDeviceText(typed.toStdString());
    if (!wire) {
        return QString();
    }
    // The cut is made on the encoded bytes, then decoded, so the result shows what was really
    // kept.
    return QString::fromStdString(FromDeviceName(ShortenDeviceName(*wire)));
}

bool NameRefusedByRecorder(const QString& typed) {
    return IsNameRefusedByRecorder(typed.toStdString());
}

QString StoredDevicePath(const QString& path) {
    const auto wire = ToDeviceText(path.toStdString());
    if (!wire) {
        return path;
    }
    return QString::fromStdString(FromDeviceName(ShortenDevicePath(*wire)));
}

}  // namespace kemo::app
