// SPDX-License-Identifier: MIT
#pragma once

// Follows the recorder being plugged in and pulled out while the program is idle. A short
// timer lets the device stack take in its backends' hotplug events (libusb's, or its own
// rescans where libusb has none) and watches which recorders the stack has started. A change
// runs the check-connection path, so the device panes and the caption follow the cable
// without F9; a recorder plugged in then gets what the import setting asks for. While the main
// frame keeps the recorder for an operation or a request, or a modal box waits for the user, a
// change is only noted and acted on once both are over.

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QTimer;

namespace kemo::app {

class CMainFrame;

// A recorder is plugged in, but another program holds it.
bool RecorderHeldElsewhere();
// Whether a recorder is still attached, once the stack has taken in the news of its port: a
// step that failed may have met a cable being pulled.
bool RecorderStillAttached();
// What a box says when the recorder does not answer: a recorder another program holds is in
// use, not unplugged, and the user is told so, and where it is mounted when kemo-mount holds it.
QString NotConnectedText();
// Where kemo-mount has this program's recorder mounted, or empty.
QString RecorderMountPoint();
// The source a mount of this program's recorder shows in the mount table.
void SetRecorderMountSource(std::string source);

class RecorderWatcher : public QObject {
    Q_OBJECT
public:
    // How often the stack is asked for news; an arrival or departure is followed within one
    // period plus the check itself.
    static constexpr int kPeriodMs = 250;

    explicit RecorderWatcher(CMainFrame& frame);

    // One round of the timer, for tests that step it.
    void Poll();
    bool ChangePending() const { return m_bChangePending; }

private:
    static std::vector<std::string> StartedRecorders();
    bool MayActNow() const;

    CMainFrame& m_frame;
    QTimer* m_timer;  // child of this object
    std::vector<std::string> m_known;
    bool m_bChangePending = false;
    bool m_bArrivalPending = false;  // the change includes a recorder plugged in
};

}  // namespace kemo::app
