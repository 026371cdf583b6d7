// SPDX-License-Identifier: MIT
#pragma once

// Plugs an emulated recorder into the process's simulated USB bus, where the device stack
// finds it and loads kestrel for it, the way an attached recorder appears.

#include <cstdint>
#include <memory>

#include "EmulatedRecorder.h"

namespace usb {
class SimulatedUsbBus;
}

namespace kemo::recorder {

class EmulatedRecorderUsbDevice;

class AttachedRecorder {
public:
    // On the bus of the process's device runtime.
    explicit AttachedRecorder(RecorderConfig config);
    // On a bus of the caller's, which must outlive this object.
    AttachedRecorder(RecorderConfig config, usb::SimulatedUsbBus& bus);
    ~AttachedRecorder();
    AttachedRecorder(const AttachedRecorder&) = delete;
    AttachedRecorder& operator=(const AttachedRecorder&) = delete;

    EmulatedRecorder& Recorder();
    // Microseconds the port has been busy moving this recorder's transfers.
    std::uint64_t BusBusyMicros() const;
    // Pulls the cable: a surprise removal to the host.
    void Detach();

private:
    std::shared_ptr<EmulatedRecorder> m_recorder;
    std::shared_ptr<EmulatedRecorderUsbDevice> m_device;
    usb::SimulatedUsbBus* m_bus;
};

}  // namespace kemo::recorder
