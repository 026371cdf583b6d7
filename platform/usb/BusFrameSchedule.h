// SPDX-License-Identifier: MIT
#pragma once

// When the transfers of one port complete, as a host controller schedules them: packets go out
// in (micro)frames, a transfer submitted during a frame uses what is left of it, and its
// completion is reported at the end of the frame in which its last packet went.

#include <cstddef>
#include <cstdint>

#include "BusSpeed.h"

namespace usb {

class BusFrameSchedule {
public:
    explicit BusFrameSchedule(BusSpeed speed = BusSpeed::Unlimited) : m_speed(speed) {}

    // Places a transfer of n bytes submitted at `nowMicros` behind those already on the port;
    // returns the moment it completes (nowMicros itself on an unlimited port).
    std::uint64_t Reserve(std::uint64_t nowMicros, std::size_t n);
    // The time of the (micro)frames that carried at least one transfer so far.
    std::uint64_t BusyMicros() const { return m_busyMicros; }

private:
    BusSpeed m_speed;
    std::uint64_t m_nextSlot = 0;       // the first packet slot not yet taken, counted from time 0
    std::uint64_t m_framesCounted = 0;  // frames before this one are in m_busyMicros already
    std::uint64_t m_busyMicros = 0;
};

}  // namespace usb
