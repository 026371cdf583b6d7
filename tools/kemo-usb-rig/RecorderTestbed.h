// SPDX-License-Identifier: MIT
#pragma once

// The umockdev test bed the program under test sees as its /sys and /dev: one USB port on
// bus 1 where the recorder is plugged in and pulled out, each with its uevent, as udev would
// announce it. A recorder plugged in again gets the next device address, as on a real bus.

#include <umockdev.h>

#include <memory>
#include <string>

#include "GObjectPtr.h"
#include "RecorderDescriptors.h"

namespace kemo::rig {

class RecorderTestbed {
public:
    // Null, with whyNot set, when umockdev cannot make a test bed.
    static std::unique_ptr<RecorderTestbed> Create(std::string& whyNot);

    explicit RecorderTestbed(GObjectPtr<UMockdevTestbed> testbed);

    // What UMOCKDEV_DIR names for the preload.
    std::string RootDir() const;
    // The device's sysfs folder as the program sees it ("/sys/devices/usb1").
    static std::string DevicePath();

    // Adds the device with the next address; its usbfs node is answered by handler.
    bool Plug(const RecorderDescriptors& descriptors, UMockdevIoctlBase* handler,
              std::string& whyNot);
    // Sends the removal uevent and takes the device away; nothing when it is not plugged in.
    void Unplug();
    bool Plugged() const { return m_plugged; }

private:
    GObjectPtr<UMockdevTestbed> m_testbed;
    int m_address = 0;
    bool m_plugged = false;
};

}  // namespace kemo::rig
