// SPDX-License-Identifier: MIT
#include "LibusbBackend.h"

#include <libusb.h>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "platform/DebugLog.h"
#include "platform/usb/LibusbDevice.h"
#include "platform/usb/LibusbSession.h"
#include "platform/usb/UsbLocation.h"

namespace usb {
namespace {

// Keeps a map of the matching USB devices that are present and tells its owner through two
// handlers when one appears or leaves. Changes reach the map by two paths, queued hotplug events
// and a full listing compared against it, and both end in AddIfMatching and Remove, which ignore
// repeats. Start does one listing and arms the watch; after that Service handles libusb's events,
// delivers completions and then applies changes. The session is shared with the devices, so it
// lives on while one of them is held.
constexpr auto kRescanInterval = std::chrono::seconds(1);
constexpr std::size_t kMaxPortDepth = 7;  // hubs may be chained at most this deep

// Runs inside libusb's event handling, where devices must not be opened: only note the event.
int LIBUSB_CALL OnHotplug(libusb_context* /*context*/, libusb_device* device,
                          libusb_hotplug_event event, void* userData) {
    auto* queue = static_cast<HotplugQueue*>(userData);
    // The extra reference keeps the device valid until a later Service call looks at it.
    queue->Push(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, RefDevice(device));
    return 0;  // stay registered
}

std::string LocationOf(libusb_device* device) {
    std::array<std::uint8_t, kMaxPortDepth> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    // An error (negative) or a depth of 0 leaves an empty port list, so the location is then built
    // from the bus number and no ports.
    const std::size_t used = depth > 0 ? static_cast<std::size_t>(depth) : 0;
    return FormatUsbLocation(libusb_get_bus_number(device),
                             std::span<const std::uint8_t>(ports.data(), used));
}

}  // namespace

std::unique_ptr<LibusbBackend> LibusbBackend::Create(std::vector<UsbIdPair> ids,
                                                     std::string& whyNot) {
    return Create(std::move(ids), whyNot, &libusb_init);
}

std::unique_ptr<LibusbBackend> LibusbBackend::Create(std::vector<UsbIdPair> ids,
                                                     std::string& whyNot, InitFunction init) {
    std::shared_ptr<LibusbSession> session = LibusbSession::Open(init, whyNot);
    if (!session) {
        return nullptr;
    }
    return std::make_unique<LibusbBackend>(std::move(session), std::move(ids));
}

LibusbBackend::LibusbBackend(std::shared_ptr<LibusbSession> session, std::vector<UsbIdPair> ids)
    : session_(std::move(session)), filter_(std::move(ids)) {}

LibusbBackend::~LibusbBackend() {
    // The callback holds a raw pointer to hotplugEvents_, so it must be deregistered before that
    // member is destroyed.
    if (hotplugRegistered_) {
        libusb_hotplug_deregister_callback(session_->Context(), hotplugHandle_);
    }
    // Closing a device can queue completions for its cancelled transfers, so the devices go first
    // and the queue is cleared after them.
    present_.clear();
    session_->Completions().Clear();
}

void LibusbBackend::Start(ArrivalHandler arrived, RemovalHandler removed) {
    if (started_) {
        return;
    }
    // Set before Rescan runs the arrival handler, so a handler that calls Start again returns
    // early.
    started_ = true;
    arrived_ = std::move(arrived);
    removed_ = std::move(removed);

    // Registered before the devices are listed, so that one plugged in meanwhile is not
    // missed; one that is both listed and announced is reported once.
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0) {
        const int result = libusb_hotplug_register_callback(
            session_->Context(),
            LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
            LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &OnHotplug, &hotplugEvents_, &hotplugHandle_);
        // If registration fails this stays false, and Service falls back to listing the devices.
        hotplugRegistered_ = result == LIBUSB_SUCCESS;
    }
    Rescan();
    nextRescan_ = std::chrono::steady_clock::now() + kRescanInterval;
}

void LibusbBackend::Service(std::uint32_t waitMs) {
    // A hotplug event already noted ends the wait at once; a queued completion does so
    // through the flag libusb checks.
    session_->HandleEvents(hotplugEvents_.Empty() ? waitMs : 0);
    // Runs even before Start, since completions do not depend on watching for devices.
    session_->Completions().DeliverQueued();
    if (!started_) {
        return;
    }
    DeliverHotplugEvents();
    if (!hotplugRegistered_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextRescan_) {
            Rescan();
            // Counted from now rather than from the missed deadline: a Service call five seconds
            // late causes one listing, not five.
            nextRescan_ = now + kRescanInterval;
        }
    }
}

void LibusbBackend::Rescan() {
    libusb_device** raw = nullptr;
    const ssize_t count = libusb_get_device_list(session_->Context(), &raw);
    if (count < 0) {
        return;  // keep what is known; the next rescan tries again
    }
    // Frees the list and drops its references on return; devices that were added hold their own.
    const DeviceListPtr list(raw);
    std::vector<libusb_device*> listed(raw, raw + count);
    // Ordered by address for the binary search below, so arrivals are also reported in that order.
    std::sort(listed.begin(), listed.end());

    // Collected first because Remove erases from present_, which would invalidate the iterator of
    // a loop over it.
    std::vector<libusb_device*> gone;
    for (const auto& [device, known] : present_) {
        if (!std::binary_search(listed.begin(), listed.end(), device)) {
            gone.push_back(device);
        }
    }
    for (libusb_device* device : gone) {
        Remove(device);
    }
    for (libusb_device* device : listed) {
        AddIfMatching(device);
    }
}

void LibusbBackend::AddIfMatching(libusb_device* device) {
    if (present_.contains(device)) {
        return;
    }
    libusb_device_descriptor descriptor{};
    // A device whose descriptor cannot be read is skipped without being recorded, so a later
    // listing tries it again.
    if (libusb_get_device_descriptor(device, &descriptor) < 0 ||
        !filter_.Matches(descriptor.idVendor, descriptor.idProduct)) {
        return;
    }
    auto added = std::make_shared<LibusbDevice>(session_, RefDevice(device), descriptor.idVendor,
                                                descriptor.idProduct, LocationOf(device));
    // Recorded before the handler runs, so a second announcement of the same device finds it and
    // is ignored.
    present_.emplace(device, added);
    platform::Log(platform::LogArea::Usb,
                  "recorder " + added->HardwareId() + " arrived at " + added->Location());
    if (arrived_) {
        arrived_(std::move(added));
    }
}

void LibusbBackend::Remove(libusb_device* device) {
    const auto it = present_.find(device);
    if (it == present_.end()) {
        return;  // never reported, or already gone
    }
    // Keeps the device alive past the erase, for the log line and the handler; unless someone else
    // holds it, it closes when this function returns.
    const std::shared_ptr<LibusbDevice> leaving = std::move(it->second);
    present_.erase(it);
    platform::Log(platform::LogArea::Usb, "recorder left " + leaving->Location());
    if (removed_) {
        removed_(leaving);
    }
}

void LibusbBackend::DeliverHotplugEvents() {
    // The batch is taken out first, so events noted while a handler runs wait for the next Service
    // call.
    for (HotplugQueue::Event& event : hotplugEvents_.TakeAll()) {
        if (event.arrived) {
            AddIfMatching(event.device.get());
        } else {
            Remove(event.device.get());
        }
    }
}

}  // namespace usb
