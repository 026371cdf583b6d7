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
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/texts/Texts.h"

namespace kemo::app {

namespace {

// Sends desktop notifications as D-Bus Notify calls and runs a callback when the user picks a
// notification's action. Both notify functions take the current bus, build the message with
// NotifyCall and hand it with its callback to the Notices object of that bus. The call is
// asynchronous: the id in the reply ties a later ActionInvoked signal to its callback, and
// NotificationClosed drops it again. The bus name and the folder opener are function-local statics
// that the two setters overwrite.
QString& BusName() {
    static QString name;
    return name;
}

// A QDBusConnection built from a name refers to a connection already made under it and opens none,
// so an unknown name gives one that is not connected, and the notify functions return early.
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

// Order and types of the arguments must match the Notify signature: 0u goes out as the unsigned id
// and means a new notification, -1 leaves the timeout to the server. The body is escaped because
// servers may read markup in it, so a folder named "a<b" still shows whole.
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

// What the action of each notification still on screen does, by its id.
class Notices : public QObject {
    Q_OBJECT
public:
    static Notices& ForBus(QDBusConnection& bus) {
        static QHash<QString, Notices*> byBus;
        // For a new name operator[] inserts a null pointer, and the reference lets the code below
        // fill that same slot.
        Notices*& notices = byBus[bus.name()];
        if (notices == nullptr) {
            // Lives as long as the program: the bus may call back at any time.
            static std::vector<std::unique_ptr<Notices>> owned;
            owned.push_back(std::make_unique<Notices>());
            notices = owned.back().get();
        }
        // A connection made again under the same name needs the signals again; the bus keeps
        // one of each.
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), notices,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), notices,
                    SLOT(OnClosed(uint, uint)));
        return *notices;
    }

    // Sends the notification; its action, once chosen, runs `act`.
    void Show(QDBusConnection& bus, const QDBusMessage& notify, std::function<void()> act) {
        // The watcher keeps the pending call, so the program does not wait for the notification
        // server.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, act = std::move(act)](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<uint> reply = *call;
                    // An error reply carries no id, so its callback is dropped.
                    if (reply.isValid()) {
                        m_actions.insert(reply.value(), act);
                    }
                    // Deleted later because this runs inside the watcher's own signal.
                    call->deleteLater();
                });
    }

public slots:
    void OnActionInvoked(uint id, const QString& action) {
        // An id with no entry is ignored; calling the empty function that value() returns for it
        // would throw.
        if (action == kOpenAction && m_actions.contains(id)) {
            // value() returns a copy, so the callback stays alive even if its entry is removed
            // while it runs.
            m_actions.value(id)();
        }
    }
    void OnClosed(uint id, uint) { m_actions.remove(id); }

private:
    QHash<uint, std::function<void()>> m_actions;
};

// The folder goes in last, so a "%1" within its path is not taken for the count.
QString Counted(const char* key, int count, const QString& folder) {
    return Text("NOTIFY", key)
        .replace(QStringLiteral("%1"), QString::number(count))
        .replace(QStringLiteral("%2"), folder);
}

}  // namespace

void NotifyBatchEnded(QWidget& window, bool upload, BatchEnd end, int files,
                      const QString& folder) {
    if (window.isActiveWindow()) {
        return;
    }
    QDBusConnection bus = NotificationBus();
    if (!bus.isConnected()) {
        return;
    }
    // A stopped batch gets the same summary in both directions; the direction counts only for a
    // finished one.
    const char* summaryKey = end == BatchEnd::Stopped ? "IDS_TRANSFER_STOPPED"
                             : upload                 ? "IDS_UPLOAD_FINISHED"
                                                      : "IDS_DOWNLOAD_FINISHED";
    const QString body =
        Counted(files == 1 ? "IDS_FILES_WENT_TO_ONE" : "IDS_FILES_WENT_TO", files, folder);
    // After an upload the files are in a PC folder; after a download, KEMO's window shows them.
    std::function<void()> act;
    QStringList actions;
    if (upload) {
        // Actions go as pairs of key and label: the label is shown, the key comes back in
        // ActionInvoked.
        actions = {kOpenAction, Text("ETC", "IDS_OPEN_FOLDER")};
        act = [folder] { FolderOpener()(folder); };
    } else {
        actions = {kOpenAction, Text("ETC", "IDS_SHOW_WINDOW")};
        // The action may be chosen after the window is gone; QPointer is null by then.
        act = [shown = QPointer<QWidget>(&window)] {
            if (shown) {
                // Clears only the minimized bit, so a window that was maximized before comes back
                // maximized.
                shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
                shown->show();
                shown->raise();
                shown->activateWindow();
            }
        };
    }
    Notices::ForBus(bus).Show(bus, NotifyCall(window, Text("NOTIFY", summaryKey), body, actions),
                              std::move(act));
}

void NotifyRecordingsImported(const QWidget& window, int count, const QString& folder) {
    QDBusConnection bus = NotificationBus();
    if (!bus.isConnected()) {
        return;
    }
    const QString summary =
        Counted(count == 1 ? "IDS_IMPORT_FINISHED_ONE" : "IDS_IMPORT_FINISHED", count, folder);
    Notices::ForBus(bus).Show(
        bus, NotifyCall(window, summary, folder, {kOpenAction, Text("ETC", "IDS_OPEN_FOLDER")}),
        [folder] { FolderOpener()(folder); });
}

// The opener is looked up when an action runs, so a new one also serves notifications already
// shown.
void SetFolderOpener(std::function<void(const QString&)> opener) {
    FolderOpener() = std::move(opener);
}

void SetNotificationBusName(const QString& connectionName) {
    BusName() = connectionName;
}

}  // namespace kemo::app

#include "DesktopNotifier.moc"
