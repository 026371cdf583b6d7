// SPDX-License-Identifier: MIT
#include "RecorderTestbed.h"

#include <cstdio>

namespace kemo::rig {
namespace {

// Turns plugging in and pulling out into the umockdev calls that make a USB device appear and
// vanish. Plug() attaches the ioctl handler to a device node, adds the sysfs entry and its
// properties, sends the uevent and only then commits m_address and m_plugged. Unplug() looks at
// m_plugged first, so it undoes only a Plug() that succeeded. The sysfs path stays the same each
// time, while the node name follows the address.
constexpr const char* kDevice = "/devices/usb1";

std::string NodeName(int address) {
    char name[32];
    std::snprintf(name, sizeof name, "bus/usb/001/%03d", address);
    return name;
}

std::string Take(GError*& error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

}  // namespace

std::unique_ptr<RecorderTestbed> RecorderTestbed::Create(std::string& whyNot) {
    GObjectPtr<UMockdevTestbed> testbed(umockdev_testbed_new());
    if (!testbed) {
        whyNot = "umockdev could not make a test bed";
        return nullptr;
    }
    return std::make_unique<RecorderTestbed>(std::move(testbed));
}

RecorderTestbed::RecorderTestbed(GObjectPtr<UMockdevTestbed> testbed)
    : m_testbed(std::move(testbed)) {}

std::string RecorderTestbed::RootDir() const {
    const GString root(umockdev_testbed_get_root_dir(m_testbed.get()));
    return root ? root.get() : "";
}

std::string RecorderTestbed::DevicePath() {
    return std::string("/sys") + kDevice;
}

bool RecorderTestbed::Plug(const RecorderDescriptors& descriptors, UMockdevIoctlBase* handler,
                           std::string& whyNot) {
    if (m_plugged) {
        return true;
    }
    // Kept local until the device has been added, so a failed attempt does not use up the address.
    const int address = m_address + 1;
    const std::string node = NodeName(address);
    GError* error = nullptr;
    // The handler is there before the device appears, so the first open finds it.
    if (!umockdev_testbed_attach_ioctl(m_testbed.get(), ("/dev/" + node).c_str(), handler,
                                       &error)) {
        whyNot = "umockdev could not serve the recorder's device node: " + Take(error);
        return false;
    }
    char numbers[128];
    const std::vector<std::uint8_t>& device = descriptors.device;
    // The device descriptor stores its ids low byte first, so the higher index is printed first:
    // bytes 8 and 9 holding 34 12 give idVendor 1234. The descriptor must have at least 12 bytes.
    // The doubled backslash leaves \n as two characters, which umockdev unescapes in attribute
    // values.
    std::snprintf(
        numbers, sizeof numbers,
        "E: BUSNUM=001\nE: DEVNUM=%03d\nA: idVendor=%02x%02x\\n\nA: idProduct=%02x%02x\\n\n",
        address, device[9], device[8], device[11], device[10]);
    const std::string description =
        std::string("P: ") + kDevice + "\nN: " + node +
        "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: DEVNAME=/dev/" + node + "\n" +
        numbers + "A: busnum=1\\n\nA: devnum=" + std::to_string(address) +
        "\\n\nA: bConfigurationValue=1\\n\nA: bNumConfigurations=1\\n\nA: speed=480\\n\n" +
        "H: descriptors=" + HexOf(descriptors.Concatenated()) + "\n";
    if (!umockdev_testbed_add_from_string(m_testbed.get(), description.c_str(), &error)) {
        whyNot = "umockdev could not add the recorder: " + Take(error);
        return false;
    }
    umockdev_testbed_uevent(m_testbed.get(), DevicePath().c_str(), "add");
    m_address = address;
    m_plugged = true;
    return true;
}

void RecorderTestbed::Unplug() {
    if (!m_plugged) {
        return;
    }
    m_plugged = false;
    // The uevent goes out while the sysfs entry still exists, because it is built from that entry.
    umockdev_testbed_uevent(m_testbed.get(), DevicePath().c_str(), "remove");
    umockdev_testbed_remove_device(m_testbed.get(), DevicePath().c_str());
}

}  // namespace kemo::rig
