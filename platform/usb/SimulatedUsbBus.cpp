// SPDX-License-Identifier: MIT
#include "SimulatedUsbBus.h"

#include <algorithm>

#include "platform/Clock.h"

namespace usb {

// Plays host and cable for in-memory devices: attaching gives a device its port, speed and
// schedule, and servicing drives its transfers and unplug requests. Start stores the handlers and
// reports what is already attached; after that, attaching and detaching report directly. Devices
// are shared and can outlive the bus, so destruction fails their pending transfers and clears
// their back pointer.
SimulatedUsbBus::~SimulatedUsbBus() {
    for (const auto& device : m_devices) {
        device->Disconnect();
        device->m_bus = nullptr;
    }
}

void SimulatedUsbBus::Attach(std::shared_ptr<SimulatedUsbDevice> device, BusSpeed speed) {
    device->m_bus = this;
    device->m_speed = speed;
    device->m_schedule = BusFrameSchedule(speed);
    device->m_connected = true;
    device->m_location = "sim-" + std::to_string(m_nextLocation++);
    m_devices.push_back(device);
    if (m_started) {
        m_arrived(device);
    }
}

void SimulatedUsbBus::Detach(const std::shared_ptr<SimulatedUsbDevice>& device) {
    auto it = std::find(m_devices.begin(), m_devices.end(), device);
    if (it == m_devices.end()) {
        return;
    }
    m_devices.erase(it);
    device->Disconnect();
    device->m_bus = nullptr;
    if (m_started) {
        m_removed(device);
    }
}

void SimulatedUsbBus::Start(ArrivalHandler arrived, RemovalHandler removed) {
    m_arrived = std::move(arrived);
    m_removed = std::move(removed);
    m_started = true;
    // A handler may attach another device, which then reports itself; looping over a copy avoids
    // an invalid iterator and a second report.
    const auto present = m_devices;
    for (const auto& device : present) {
        m_arrived(device);
    }
}

void SimulatedUsbBus::Service(std::uint32_t) {
    const auto devices = m_devices;
    for (const auto& device : devices) {
        device->Service();
    }
    // Detaching waits until the devices have been serviced, so a request raised meanwhile is
    // honoured in this same call.
    for (const auto& device : devices) {
        if (device->m_disconnectRequested) {
            device->m_disconnectRequested = false;
            Detach(device);
        }
    }
}

std::optional<std::uint64_t> SimulatedUsbBus::NextDueMicros() const {
    std::optional<std::uint64_t> earliest;
    for (const auto& device : m_devices) {
        if (const auto due = device->NextDueMicros(); due && (!earliest || *due < *earliest)) {
            earliest = due;
        }
    }
    return earliest;
}

}  // namespace usb
