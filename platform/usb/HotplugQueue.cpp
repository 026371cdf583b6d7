// SPDX-License-Identifier: MIT
#include "HotplugQueue.h"

#include <utility>

namespace usb {

// Each method holds the lock for its whole body, so an event pushed from another thread lands
// either in the batch TakeAll hands out or in the next one.
void HotplugQueue::Push(bool arrived, DevicePtr device) {
    const std::lock_guard lock(mutex_);
    events_.push_back(Event{arrived, std::move(device)});
}

std::vector<HotplugQueue::Event> HotplugQueue::TakeAll() {
    const std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

bool HotplugQueue::Empty() const {
    const std::lock_guard lock(mutex_);
    return events_.empty();
}

}  // namespace usb
