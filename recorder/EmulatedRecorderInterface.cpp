// SPDX-License-Identifier: MIT
#include "EmulatedRecorderInterface.h"

#include "EmulatedRecorderUsbDevice.h"
#include "platform/stack/DeviceRuntime.h"
#include "platform/usb/SimulatedUsbBus.h"

namespace kemo::recorder {

// Builds the recorder and its USB device as a pair sharing one recorder object, attaches the
// device to a bus, and undoes this in Detach, which the destructor also runs.
AttachedRecorder::AttachedRecorder(RecorderConfig config)
    : AttachedRecorder(std::move(config), stack::DeviceRuntime::Instance().SimulatedBus()) {}

AttachedRecorder::AttachedRecorder(RecorderConfig config, usb::SimulatedUsbBus& bus)
    : m_recorder(std::make_shared<EmulatedRecorder>(std::move(config))),
      m_device(std::make_shared<EmulatedRecorderUsbDevice>(m_recorder)),
      m_bus(&bus) {
    // config has been moved from by now, so the speed is read back from the recorder.
    m_bus->Attach(m_device, m_recorder->Config().busSpeed);
}

AttachedRecorder::~AttachedRecorder() {
    Detach();
}

EmulatedRecorder& AttachedRecorder::Recorder() {
    return *m_recorder;
}

std::uint64_t AttachedRecorder::BusBusyMicros() const {
    return m_device->BusyMicros();
}

void AttachedRecorder::Detach() {
    // A second Detach, such as the destructor's, finds m_bus null and skips the bus.
    if (m_bus != nullptr) {
        m_bus->Detach(m_device);
        m_bus = nullptr;
    }
    m_recorder->Unplug();
}

}  // namespace kemo::recorder
