// SPDX-License-Identifier: MIT
#pragma once

// Offers an emulated recorder to the program under the recorder's interface class, the way
// an attached recorder appears.

#include <memory>

#include "EmulatedRecorder.h"
#include "platform/DeviceInterfaces.h"

namespace kemo::recorder {

class AttachedRecorder {
public:
    explicit AttachedRecorder(RecorderConfig config);
    ~AttachedRecorder();
    AttachedRecorder(const AttachedRecorder&) = delete;
    AttachedRecorder& operator=(const AttachedRecorder&) = delete;

    EmulatedRecorder& Recorder();
    // Makes the interface vanish, as pulling the cable does.
    void Detach();

private:
    std::shared_ptr<EmulatedRecorder> m_recorder;
    platform::InterfaceRegistration m_registration;
};

}  // namespace kemo::recorder
