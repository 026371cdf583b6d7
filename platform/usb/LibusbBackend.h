// SPDX-License-Identifier: MIT
#pragma once

// Recorders on the machine's real USB ports, found and watched through libusb. The backend
// binds the devices whose (vendor id, product id) is in the list it was made with; each
// becomes a LibusbDevice. Everything it reports, it reports on the thread that calls Start
// and Service.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb/HardwareIds.h"
#include "platform/usb/HotplugQueue.h"
#include "platform/usb/UsbDevice.h"

struct libusb_context;
struct libusb_device;

namespace usb {

class LibusbDevice;
class LibusbSession;

class LibusbBackend final : public UsbHostBackend {
public:
    // libusb_init, or a stand-in for it.
    using InitFunction = int (*)(libusb_context** context);

    // Null, with whyNot set, when libusb cannot start. On a machine without USB that is
    // normal: there is simply no recorder to find.
    static std::unique_ptr<LibusbBackend> Create(std::vector<UsbIdPair> ids, std::string& whyNot);
    static std::unique_ptr<LibusbBackend> Create(std::vector<UsbIdPair> ids, std::string& whyNot,
                                                 InitFunction init);

    LibusbBackend(std::shared_ptr<LibusbSession> session, std::vector<UsbIdPair> ids);
    // Closes the devices the stack no longer holds. Those it still holds stay safe to call and
    // to destroy, but with no Service left to deliver them, queued completions are dropped and
    // later ones never arrive.
    ~LibusbBackend() override;
    LibusbBackend(const LibusbBackend&) = delete;
    LibusbBackend& operator=(const LibusbBackend&) = delete;

    // Reports the matching devices present now, then watches for arrivals and removals:
    // through libusb's hotplug events where it has them, otherwise by listing the devices
    // again at most once a second. A second call does nothing.
    void Start(ArrivalHandler arrived, RemovalHandler removed) override;
    // Handles libusb's events for at most waitMs (less when something is already waiting),
    // then delivers bulk completions and arrivals and removals.
    void Service(std::uint32_t waitMs) override;
    bool WaitsInService() const override { return true; }

    // Whether arrivals and removals come from libusb's hotplug events (true after a
    // successful Start on Linux) rather than from listing the devices.
    bool WatchesHotplug() const { return hotplugRegistered_; }

private:
    void Rescan();
    void AddIfMatching(libusb_device* device);
    void Remove(libusb_device* device);
    void DeliverHotplugEvents();

    std::shared_ptr<LibusbSession> session_;
    HardwareIdFilter filter_;
    ArrivalHandler arrived_;
    RemovalHandler removed_;
    bool started_ = false;
    bool hotplugRegistered_ = false;
    int hotplugHandle_ = 0;
    HotplugQueue hotplugEvents_;
    // Keyed by libusb's device: it stays the same object while a reference is held, and a
    // device plugged in again is a new one.
    std::map<libusb_device*, std::shared_ptr<LibusbDevice>> present_;
    std::chrono::steady_clock::time_point nextRescan_;
};

}  // namespace usb
