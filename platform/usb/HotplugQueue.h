// SPDX-License-Identifier: MIT
#pragma once

// Arrivals and removals that libusb announced, held until the backend can act on them. libusb
// calls its hotplug callback while handling events, where opening a device is not allowed;
// the callback may also come from libusb's own thread, hence the lock.

#include <mutex>
#include <vector>

#include "platform/usb/LibusbHandles.h"

namespace usb {

class HotplugQueue {
public:
    struct Event {
        bool arrived = false;  // false: the device left
        DevicePtr device;      // a reference of our own, so the device outlives libusb's
    };

    void Push(bool arrived, DevicePtr device);
    std::vector<Event> TakeAll();
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

}  // namespace usb
