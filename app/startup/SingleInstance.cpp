// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace kemo::app {

namespace {

constexpr int kAnswerWaitMs = 1000;
const QByteArray kActivateRequest = QByteArrayLiteral("activate");

QString MarkerPath(const QString& name) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir().mkpath(runtime)) {
        return QDir(runtime).filePath(name);
    }
    // Without a runtime folder Qt's own socket folder is shared: the user id keeps it ours.
    return name + QLatin1Char('-') + QString::number(::getuid());
}

// The launcher hands a token to the process it starts; the running window needs it to be
// allowed to take the focus.
QByteArray ActivationToken() {
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name) : m_serverName(MarkerPath(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::AnotherIsRunning() const {
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (!probe.waitForConnected(kAnswerWaitMs)) {
        return false;
    }
    const QByteArray token = ActivationToken();
    probe.write(kActivateRequest + (token.isEmpty() ? QByteArray() : ' ' + token) + '\n');
    probe.waitForBytesWritten(kAnswerWaitMs);
    probe.disconnectFromServer();
    return true;
}

bool SingleInstance::Claim() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A marker left behind by a process that crashed: nobody answers on it.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            return false;
        }
    }
    QLocalServer* server = m_server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    return;
                }
                const QByteArray line = socket->readLine(4096).trimmed();
                socket->disconnectFromServer();
                if (line != kActivateRequest && !line.startsWith(kActivateRequest + ' ')) {
                    return;
                }
                const QByteArray token = line.mid(kActivateRequest.size()).trimmed();
                if (m_onActivation) {
                    m_onActivation(QString::fromUtf8(token));
                }
            });
        }
    });
    return true;
}

void SingleInstance::SetActivationHandler(ActivationHandler handler) {
    m_onActivation = std::move(handler);
}

}  // namespace kemo::app
