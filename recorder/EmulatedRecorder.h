// SPDX-License-Identifier: MIT
#pragma once

// The recorder's side of the protocol, emulated on the PC: its storage areas are folders,
// its firmware is this class. It speaks only bytes on its two bulk pipes; it knows nothing of
// the link that talks to it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FaultPlan.h"
#include "RecorderConfig.h"

namespace kemo::recorder {

enum class PipeResult {
    Data,    // bytes moved
    NoData,  // the recorder has nothing to send now (the host waits and asks again)
    Gone,    // unplugged
};

class EmulatedRecorder {
public:
    explicit EmulatedRecorder(RecorderConfig config);
    ~EmulatedRecorder();
    EmulatedRecorder(const EmulatedRecorder&) = delete;
    EmulatedRecorder& operator=(const EmulatedRecorder&) = delete;

    // Bulk OUT: the host sends n bytes; accepted is how many the recorder took.
    PipeResult HostWrite(const std::uint8_t* data, std::size_t n, std::size_t& accepted);
    // Bulk IN: the host asks for up to n bytes; a 64-byte ask always gets a whole block.
    PipeResult HostRead(std::uint8_t* data, std::size_t n, std::size_t& delivered);

    // Armed between host calls, never while another thread is inside one.
    FaultPlan& Faults();
    void Unplug();
    bool IsUnplugged() const;
    // A reset of the USB port: whatever the recorder was doing is dropped (a download's
    // partial file with it), and it is idle.
    void ResetPort();

    // The configuration in force: an unsupported code page reads 1252, a zero drain rate 1.
    const RecorderConfig& Config() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kemo::recorder
