// SPDX-License-Identifier: MIT
#include "RecorderWatcher.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "MainFrame.h"
#include "ZLDDoc.h"
#include "app/log/LogCategories.h"
#include "app/texts/Texts.h"
#include "link/LinkFacade.h"
#include "platform/RecorderMounts.h"
#include "platform/stack/DeviceRuntime.h"
#include "platform/usb/UsbDevice.h"

namespace kemo::app {

bool RecorderHeldElsewhere() {
    return stack::DeviceRuntime::Instance().RecorderProblem() == usb::kRecorderInUseText;
}

namespace {

std::string& RecorderMountSourceSlot() {
    static std::string source;
    return source;
}

}  // namespace

void SetRecorderMountSource(std::string source) {
    RecorderMountSourceSlot() = std::move(source);
}

QString RecorderMountPoint() {
    const auto point = platform::RecorderMountPoint(RecorderMountSourceSlot());
    return point ? QString::fromStdString(*point) : QString();
}

bool RecorderStillAttached() {
    stack::DeviceRuntime::Instance().Stack().Service(0);
    return LinkRecorderPresent();
}

QString NotConnectedText() {
    if (!RecorderHeldElsewhere()) {
        return Text("LOADSTRING", "IDS_MSG_NOTCONNETED");
    }
    // The program that holds it may be kemo-mount: then the user learns where to unmount.
    if (const QString point = RecorderMountPoint(); !point.isEmpty()) {
        return Text("LOADSTRING", "IDS_MSG_RECORDER_MOUNTED").arg(point);
    }
    return Text("LOADSTRING", "IDS_MSG_RECORDER_IN_USE");
}

RecorderWatcher::RecorderWatcher(CMainFrame& frame)
    : QObject(&frame), m_frame(frame), m_timer(new QTimer(this)), m_known(StartedRecorders()) {
    connect(m_timer, &QTimer::timeout, this, &RecorderWatcher::Poll);
    m_timer->start(kPeriodMs);
}

void RecorderWatcher::Poll() {
    // Only between device requests: a request in progress services the stack itself.
    stack::DeviceRuntime::Instance().Stack().Service(0);
    std::vector<std::string> now = StartedRecorders();
    if (now != m_known) {
        qCDebug(UiLog) << "recorders started:" << now.size();
        // A recorder at a place none was before has been plugged in.
        for (const std::string& location : now) {
            if (std::find(m_known.begin(), m_known.end(), location) == m_known.end()) {
                m_bArrivalPending = true;
            }
        }
        m_known = std::move(now);
        m_bChangePending = true;
    }
    if (!m_bChangePending || !MayActNow()) {
        return;
    }
    m_bChangePending = false;
    const bool arrived = std::exchange(m_bArrivalPending, false);
    qCDebug(UiLog) << "the panes follow the recorder's change";
    m_frame.Document().FollowRecorderChange();
    if (m_frame.m_bConnected == 0) {
        m_frame.OnRecorderLeft();
    } else if (arrived) {
        m_frame.OnRecorderArrived();
    }
}

bool RecorderWatcher::MayActNow() const {
    // A box the user has still to answer comes first; so does a running operation, which
    // meets a departure on its own and reports it.
    return m_frame.MayUseDevice() && QApplication::activeModalWidget() == nullptr;
}

std::vector<std::string> RecorderWatcher::StartedRecorders() {
    std::vector<std::string> started;
    for (const stack::DeviceNodeInfo& device : stack::DeviceRuntime::Instance().Stack().Devices()) {
        if (device.hasDriver && device.started) {
            started.push_back(device.location);
        }
    }
    std::sort(started.begin(), started.end());
    return started;
}

}  // namespace kemo::app
