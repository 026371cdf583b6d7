// SPDX-License-Identifier: MIT
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <vector>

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

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("open");

std::function<void(const QString&)>& FolderOpener() {
    static std::function<void(const QString&)> opener = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return opener;
}

QDBusMessage NotifyCall(const QWidget& window, const QString& summary, const QString& body,
                        const QStringList& actions) {
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QString desktopEntry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!desktopEntry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    }
    notify << window.windowTitle() << 0u
           << (desktopEntry.isEmpty() ? QStringLiteral("dialog-information") : desktopEntry)
           << summary << body.toHtmlEscaped() << actions << hints << -1;
    return notify;
}

}  // namespace

// The folders of the import notifications still on screen, by their ids; an action chosen on
// one of them opens its folder.
class ImportNotices : public QObject {
    Q_OBJECT
public:
    static ImportNotices& ForBus(QDBusConnection& bus) {
        static QHash<QString, ImportNotices*> byBus;
        ImportNotices*& notices = byBus[bus.name()];
        if (notices == nullptr) {
            // Lives as long as the program: the bus may call back at any time.
            static std::vector<std::unique_ptr<ImportNotices>> owned;
            owned.push_back(std::make_unique<ImportNotices>());
            notices = owned.back().get();
            bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), notices,
                        SLOT(OnActionInvoked(uint, QString)));
            bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), notices,
                        SLOT(OnClosed(uint, uint)));
        }
        return *notices;
    }

    void Shown(uint id, const QString& folder) { m_folders.insert(id, folder); }

public slots:
    void OnActionInvoked(uint id, const QString& action) {
        if (action == kOpenAction && m_folders.contains(id)) {
            FolderOpener()(m_folders.value(id));
        }
    }
    void OnClosed(uint id, uint) { m_folders.remove(id); }

private:
    QHash<uint, QString> m_folders;
};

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
    // The answer (the notification's id) is of no use; a bus without the service answers with
    // an error nobody needs to see.
    bus.send(NotifyCall(window, Text("NOTIFY", summaryKey), folder, {}));
}

void NotifyRecordingsImported(const QWidget& window, int count, const QString& folder) {
    QDBusConnection bus = NotificationBus();
    if (!bus.isConnected()) {
        return;
    }
    ImportNotices& notices = ImportNotices::ForBus(bus);
    const QString summary =
        Text("NOTIFY", count == 1 ? "IDS_IMPORT_FINISHED_ONE" : "IDS_IMPORT_FINISHED")
            .replace(QStringLiteral("%1"), QString::number(count));
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(
            NotifyCall(window, summary, folder, {kOpenAction, Text("ETC", "IDS_OPEN_FOLDER")})),
        &notices);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &notices,
                     [&notices, folder](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (reply.isValid()) {
                             notices.Shown(reply.value(), folder);
                         }
                         call->deleteLater();
                     });
}

void SetFolderOpener(std::function<void(const QString&)> opener) {
    FolderOpener() = std::move(opener);
}

void SetNotificationBusName(const QString& connectionName) {
    BusName() = connectionName;
}

}  // namespace kemo::app

#include "DesktopNotifier.moc"
