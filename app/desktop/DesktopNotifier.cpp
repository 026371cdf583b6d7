// SPDX-License-Identifier: MIT
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWidget>

#include "app/texts/Texts.h"

namespace kemo::app {

namespace {

QString& BusName() {
    static QString name;
    return name;
}

QDBusConnection NotificationBus() {
    return BusName().isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(BusName());
}

}  // namespace

void NotifyBatchEnded(const QWidget& window, bool upload, BatchEnd end, const QString& folder) {
    if (window.isActiveWindow()) {
        return;
    }
    QDBusConnection bus = NotificationBus();
    if (!bus.isConnected()) {
        return;
    }
    const char* summaryKey = end == BatchEnd::Stopped ? "IDS_TRANSFER_STOPPED"
                             : upload                 ? "IDS_UPLOAD_FINISHED"
                                                      : "IDS_DOWNLOAD_FINISHED";
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString desktopEntry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!desktopEntry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    }
    notify << window.windowTitle() << 0u
           << (desktopEntry.isEmpty() ? QStringLiteral("dialog-information") : desktopEntry)
           << Text("NOTIFY", summaryKey) << folder.toHtmlEscaped() << QStringList() << hints << -1;
    // The answer (the notification's id) is of no use; a bus without the service answers with
    // an error nobody needs to see.
    bus.send(notify);
}

void SetNotificationBusName(const QString& connectionName) {
    BusName() = connectionName;
}

}  // namespace kemo::app
