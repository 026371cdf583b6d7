// SPDX-License-Identifier: MIT
#pragma once

// Keeps the program to one running instance per user: a local socket named after the marker
// class. A second start finds it and ends without a word.

#include <QString>

#include <memory>

class QLocalServer;

namespace kemo::app {

class SingleInstance {
public:
    // name: the marker's name; made unique per user.
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another instance holds the marker.
    bool AnotherIsRunning() const;
    // Takes the marker for this process; false when that failed (start-up goes on without).
    bool Claim();

    QString ServerName() const { return m_serverName; }

private:
    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
};

}  // namespace kemo::app
