// SPDX-License-Identifier: MIT
#include "SimulatedUsbDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SimulatedUsbBus.h"
#include "platform/Clock.h"

namespace usb {
namespace {

// Answers a host's descriptor, control and bulk requests from a short description and the virtual
// handlers. A bulk transfer is offered to its handler on submission; a NAK leaves it in the
// pending map for Service to offer again, while any other answer gives it a due time at which it
// completes. Completions may call back into the device, so an entry leaves the map before its
// callback runs. Cancel, port reset and disconnect end pending transfers early, with their own
// status.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The pieces must add up to the 18 bytes declared in the first one: 2 + 2 + 4 + 6 + 4. The zero
// string indexes say that there are no strings.
std::vector<std::uint8_t> BuildDeviceDescriptor(const DeviceDescription& d) {
    std::vector<std::uint8_t> out{18, kDescriptorDevice};
    Put16(out, 0x0200);
    out.insert(out.end(), {0, 0, 0, 64});
    Put16(out, d.vendorId);
    Put16(out, d.productId);
    Put16(out, d.bcdDevice);
    out.insert(out.end(), {0, 0, 0, 1});
    return out;
}

// One configuration with one vendor-specific interface (class 0xFF) and its bulk endpoints
// (attribute 0x02). The total counts the 9-byte configuration and interface parts plus 7 per
// endpoint, so two endpoints give 32; it must match what is appended, since hosts size their
// second read by it.
std::vector<std::uint8_t> BuildConfigurationDescriptor(const DeviceDescription& d) {
    const auto total = static_cast<std::uint16_t>(9 + 9 + 7 * d.endpoints.size());
    std::vector<std::uint8_t> out{9, kDescriptorConfiguration};
    Put16(out, total);
    out.insert(out.end(), {1, d.configurationValue, 0, 0x80, 50});
    out.insert(out.end(), {9, kDescriptorInterface, d.interfaceNumber, 0,
                           static_cast<std::uint8_t>(d.endpoints.size()), 0xFF, 0, 0, 0});
    for (const EndpointDescription& e : d.endpoints) {
        out.insert(out.end(), {7, kDescriptorEndpoint, e.address, 0x02});
        Put16(out, e.maxPacketSize);
        out.push_back(0);
    }
    return out;
}

}  // namespace

SimulatedUsbDevice::SimulatedUsbDevice(DeviceDescription description)
    : m_description(std::move(description)) {}

SimulatedUsbDevice::~SimulatedUsbDevice() = default;

std::string SimulatedUsbDevice::HardwareId() const {
    char id[32];
    std::snprintf(id, sizeof id, "USB\\VID_%04X&PID_%04X", m_description.vendorId,
                  m_description.productId);
    return id;
}

std::string SimulatedUsbDevice::Location() const {
    return m_location;
}

TransferStatus SimulatedUsbDevice::GetDescriptor(std::uint8_t type, std::uint8_t index,
                                                 std::uint8_t* buffer, std::size_t length,
                                                 std::size_t& transferred) {
    transferred = 0;
    if (!m_connected) {
        return TransferStatus::NoDevice;
    }
    std::vector<std::uint8_t> descriptor;
    if (type == kDescriptorDevice && index == 0) {
        descriptor = BuildDeviceDescriptor(m_description);
    } else if (type == kDescriptorConfiguration && index == 0) {
        descriptor = BuildConfigurationDescriptor(m_description);
    } else {
        return TransferStatus::Stalled;
    }
    // A short buffer gets a cut descriptor, not an error: a host asking for 9 bytes of a 32-byte
    // configuration gets 9, with the total field still saying 32.
    transferred = std::min(length, descriptor.size());
    std::memcpy(buffer, descriptor.data(), transferred);
    return TransferStatus::Completed;
}

TransferStatus SimulatedUsbDevice::SetConfiguration(std::uint8_t value) {
    if (!m_connected) {
        return TransferStatus::NoDevice;
    }
    if (value != 0 && value != m_description.configurationValue) {
        return TransferStatus::Stalled;
    }
    // Only accepted values reach this point, so a refused value changes neither the active
    // configuration nor the history.
    m_activeConfiguration = value;
    m_configurationHistory.push_back(value);
    return TransferStatus::Completed;
}

TransferStatus SimulatedUsbDevice::ControlTransfer(const SetupPacket& setup, std::uint8_t* data,
                                                   std::size_t& transferred) {
    transferred = 0;
    if (!m_connected) {
        return TransferStatus::NoDevice;
    }
    // Bits 6-5 hold the request type: 0xC0 masks to 0x40 and passes, while a standard 0x80 masks
    // to 0 and stalls.
    if ((setup.requestType & 0x60) != kRequestTypeVendor) {
        return TransferStatus::Stalled;
    }
    switch (OnVendorRequest(setup, data, transferred)) {
        case DeviceAnswer::Done:
            return TransferStatus::Completed;
        case DeviceAnswer::Nak:
        case DeviceAnswer::Stall:
            break;
    }
    // Control requests have no pending list, so a NAK ends as a stall too. The count is cleared
    // again because the handler may have set it before refusing.
    transferred = 0;
    return TransferStatus::Stalled;
}

// Compares the whole address, direction bit included, so 0x81 does not match an endpoint 0x01.
bool SimulatedUsbDevice::EndpointExists(std::uint8_t address) const {
    return std::any_of(m_description.endpoints.begin(), m_description.endpoints.end(),
                       [address](const EndpointDescription& e) { return e.address == address; });
}

std::uint64_t SimulatedUsbDevice::SubmitBulk(std::shared_ptr<BulkTransfer> transfer) {
    const std::uint64_t id = m_nextId++;
    // A refused transfer completes before the caller has its id, and never enters the map. Bulk
    // needs a non-zero configuration as well as a known endpoint.
    if (!m_connected || m_activeConfiguration == 0 || !EndpointExists(transfer->endpoint)) {
        const TransferStatus status =
            m_connected ? TransferStatus::Stalled : TransferStatus::NoDevice;
        transfer->onComplete(status, 0);
        return id;
    }
    Pending& pending = m_pending[id];
    pending.transfer = std::move(transfer);
    Attempt(pending);
    if (pending.dueMicros && *pending.dueMicros <= platform::MicroTime()) {
        // No bus time to wait for: complete before Submit returns.
        Pending done = std::move(pending);
        // Erasing ends the life of the entry that pending refers to; from here on only done may be
        // used, and the callback can submit or cancel freely.
        m_pending.erase(id);
        done.transfer->onComplete(done.status, done.transferred);
    }
    return id;
}

// Offers the transfer to the device once. A NAK leaves dueMicros unset, which marks it for another
// offer; any other answer sets it. Callers must not pass an entry that has a due time, or its data
// would move twice.
void SimulatedUsbDevice::Attempt(Pending& pending) {
    BulkTransfer& t = *pending.transfer;
    std::size_t moved = 0;
    const bool in = (t.endpoint & 0x80) != 0;
    const DeviceAnswer answer = in ? OnBulkIn(t.endpoint, t.buffer, t.length, moved)
                                   : OnBulkOut(t.endpoint, t.buffer, t.length, moved);
    switch (answer) {
        case DeviceAnswer::Nak:
            return;
        case DeviceAnswer::Stall:
            pending.status = TransferStatus::Stalled;
            pending.transferred = 0;
            // A stall reserves no bus time, so it is due at once.
            pending.dueMicros = platform::MicroTime();
            return;
        case DeviceAnswer::Done:
            pending.status = TransferStatus::Completed;
            // Caps a handler's count at the buffer length, so a reported 80 on a 64-byte transfer
            // becomes 64.
            pending.transferred = std::min(moved, t.length);
            pending.dueMicros = ReserveBusTime(pending.transferred);
            return;
    }
}

std::uint64_t SimulatedUsbDevice::ReserveBusTime(std::size_t n) {
    return m_schedule.Reserve(platform::MicroTime(), n);
}

// Gives nothing when no transfer is pending. The wait for a refused transfer is at least 125
// microseconds, so a very short or zero frame time cannot make a waiter spin.
std::optional<std::uint64_t> SimulatedUsbDevice::NextDueMicros() const {
    std::optional<std::uint64_t> earliest;
    for (const auto& [id, p] : m_pending) {
        // A transfer the device refused for now is offered again at the next (micro)frame,
        // as a host controller retries a NAK.
        const std::uint64_t due =
            p.dueMicros
                ? *p.dueMicros
                : platform::MicroTime() + std::max<std::uint32_t>(FrameMicros(m_speed), 125);
        if (!earliest || due < *earliest) {
            earliest = due;
        }
    }
    return earliest;
}

void SimulatedUsbDevice::CancelBulk(std::uint64_t id) {
    auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        return;
    }
    // An answered transfer still waiting for its bus time is also reported as cancelled with 0
    // bytes. An id that has already completed is simply not found.
    Pending cancelled = std::move(it->second);
    m_pending.erase(it);
    cancelled.transfer->onComplete(TransferStatus::Cancelled, 0);
}

TransferStatus SimulatedUsbDevice::ResetPort() {
    if (!m_connected) {
        return TransferStatus::NoDevice;
    }
    // Takes the first entry afresh each time because a completion may change the map; OnPortReset
    // then runs with nothing pending.
    while (!m_pending.empty()) {
        CancelBulk(m_pending.begin()->first);
    }
    OnPortReset();
    return TransferStatus::Completed;
}

void SimulatedUsbDevice::Service() {
    std::vector<Pending> due;
    // Read once for the whole pass: a transfer answered below whose due time is later than this
    // waits for the next Service.
    const std::uint64_t now = platform::MicroTime();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (!it->second.dueMicros) {
            Attempt(it->second);
        }
        if (it->second.dueMicros && *it->second.dueMicros <= now) {
            due.push_back(std::move(it->second));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Completion may submit new transfers; it runs once the list is consistent again.
    for (Pending& p : due) {
        p.transfer->onComplete(p.status, p.transferred);
    }
}

void SimulatedUsbDevice::Disconnect() {
    // Cleared before the callbacks run, so a transfer submitted from one of them fails at once
    // with NoDevice instead of joining the map.
    m_connected = false;
    m_activeConfiguration = 0;
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [id, p] : pending) {
        p.transfer->onComplete(TransferStatus::NoDevice, 0);
    }
}

DeviceAnswer SimulatedUsbDevice::OnBulkOut(std::uint8_t, const std::uint8_t*, std::size_t n,
                                           std::size_t& accepted) {
    accepted = n;
    return DeviceAnswer::Done;
}

// By default there is never data to read, so IN transfers stay pending until they are cancelled,
// reset or disconnected.
DeviceAnswer SimulatedUsbDevice::OnBulkIn(std::uint8_t, std::uint8_t*, std::size_t,
                                          std::size_t& delivered) {
    delivered = 0;
    return DeviceAnswer::Nak;
}

DeviceAnswer SimulatedUsbDevice::OnVendorRequest(const SetupPacket&, std::uint8_t*,
                                                 std::size_t& transferred) {
    transferred = 0;
    return DeviceAnswer::Stall;
}

}  // namespace usb
