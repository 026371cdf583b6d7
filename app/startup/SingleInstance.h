// SPDX-License-Identifier: MIT
#pragma once

// Keeps the program to one running instance per user: a local socket named after the marker
// class in the user's runtime folder. A second start finds it, asks the running instance to
// bring its window forward and ends.

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace kemo::app {

class SingleInstance {
public:
    // Called in the running instance when a second start asks for its window; the token is
    // the second start's desktop activation token (empty when it had none).
    using ActivationHandler = std::function<void(const QString& activationToken)>;

    // name: the marker's name, placed in the user's runtime folder.
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another instance holds the marker; it has then been asked to show its window.
    bool AnotherIsRunning() const;
    // Takes the marker for this process; false when that failed (start-up goes on without).
    bool Claim();
    void SetActivationHandler(ActivationHandler handler);

    // The socket's full path.
    QString ServerName() const { return m_serverName; }

private:
    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
    ActivationHandler m_onActivation;
};

}  // namespace kemo::app
