// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum class IoOutcome {
    Done,      // transferred holds the byte count that moved
    TimedOut,  // nothing arrived within the wait; transferred is 0
    Failed,    // the device is gone or refused the request; transferred is 0
};

// What an open handle of a device interface talks to. The provider (the driver stack, or a
// stand-in registered directly) implements it; user-mode calls in DeviceInterfaces reach it.
// Calls come one at a time per handle.
class DeviceFileTarget {
public:
    virtual ~DeviceFileTarget() = default;

    // Claims the device for a new handle; false when it is exclusive and already open.
    virtual bool Open() = 0;
    virtual void Close() = 0;

    // Completes when the device delivers data (at most n bytes) or after waitMs.
    virtual IoOutcome Read(std::uint8_t* buffer, std::size_t n, std::uint32_t waitMs,
                           std::size_t& transferred) = 0;
    // Completes when the device took the data or after waitMs, when it counts as not written.
    virtual IoOutcome Write(const std::uint8_t* buffer, std::size_t n, std::uint32_t waitMs,
                            std::size_t& transferred) = 0;

    // A device-control request; returned is the output byte count.
    virtual IoOutcome DeviceControl(std::uint32_t /*code*/, const std::uint8_t* /*input*/,
                                    std::size_t /*inputLength*/, std::uint8_t* /*output*/,
                                    std::size_t /*outputLength*/, std::size_t& returned) {
        returned = 0;
        return IoOutcome::Failed;
    }

    // The kernel status of the last call, for providers that have one (0 otherwise).
    virtual std::int32_t LastKernelStatus() const { return 0; }
};

}  // namespace platform
