// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace kemo::app {

SingleInstance::SingleInstance(const QString& name)
    : m_serverName(name + QStringLiteral("-") + QString::number(::getuid())) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::AnotherIsRunning() const {
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    return probe.waitForConnected(300);
}

bool SingleInstance::Claim() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_serverName)) {
        return true;
    }
    // A marker left behind by a process that crashed: nobody answers on it.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

}  // namespace kemo::app
