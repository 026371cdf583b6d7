// SPDX-License-Identifier: MIT
#pragma once

// A USB device as a host backend presents it to the bus driver of the device stack: its
// descriptors, control transfers, and bulk transfers that complete when the device moves
// data. A backend owns its devices; the stack holds them by shared_ptr while attached.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace usb {

enum class TransferStatus {
    Completed,  // transferred holds the bytes moved
    Stalled,    // the endpoint refused the transfer
    Cancelled,  // the host gave up on it
    NoDevice,   // the device is gone
    Error,      // anything else on the bus
};

struct SetupPacket {
    std::uint8_t requestType = 0;  // bit 7: device to host; bits 6-5: 2 = vendor
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

// Why a recorder another program holds cannot be used, in the words the user reads.
inline constexpr char kRecorderInUseText[] = "the recorder is in use by another program";

inline constexpr std::uint8_t kRequestTypeIn = 0x80;
inline constexpr std::uint8_t kRequestTypeVendor = 0x40;
inline constexpr std::uint8_t kRecipientEndpoint = 0x02;

inline constexpr std::uint8_t kDescriptorDevice = 1;
inline constexpr std::uint8_t kDescriptorConfiguration = 2;
inline constexpr std::uint8_t kDescriptorInterface = 4;
inline constexpr std::uint8_t kDescriptorEndpoint = 5;

// One bulk transfer in flight. The buffer is the caller's and must outlive the transfer.
struct BulkTransfer {
    std::uint8_t endpoint = 0;  // bit 7 set: IN
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    bool shortTransferOk = false;
    // Called once, from Submit or from a later Service/Cancel on the stack's thread.
    std::function<void(TransferStatus status, std::size_t transferred)> onComplete;
};

class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    // "USB\VID_1209&PID_000A"-style hardware id (upper-case hex).
    virtual std::string HardwareId() const = 0;
    // A location that tells two identical devices apart ("sim-1", "usb-3-2").
    virtual std::string Location() const = 0;

    // Standard GET_DESCRIPTOR from the device; transferred is the length delivered.
    virtual TransferStatus GetDescriptor(std::uint8_t type, std::uint8_t index,
                                         std::uint8_t* buffer, std::size_t length,
                                         std::size_t& transferred) = 0;
    // SET_CONFIGURATION; 0 unconfigures. Also claims interface 0 where the backend must.
    virtual TransferStatus SetConfiguration(std::uint8_t value) = 0;
    // A control transfer with data stage to or from data (length in setup.length).
    virtual TransferStatus ControlTransfer(const SetupPacket& setup, std::uint8_t* data,
                                           std::size_t& transferred) = 0;

    // Starts a bulk transfer; it completes through its onComplete, possibly before Submit
    // returns. The returned id cancels it.
    virtual std::uint64_t SubmitBulk(std::shared_ptr<BulkTransfer> transfer) = 0;
    // Completes the transfer with Cancelled if it is still pending.
    virtual void CancelBulk(std::uint64_t id) = 0;

    // Resets the device's port: the device returns to the state it is in once configured,
    // whatever it was doing, and keeps its configuration. Nothing may be pending.
    virtual TransferStatus ResetPort() { return TransferStatus::Error; }

    // Why the last call failed, in words a user can act on; empty when there is nothing to say.
    virtual std::string LastError() const { return {}; }
};

// Where devices come from: the simulated bus or libusb.
class UsbHostBackend {
public:
    using ArrivalHandler = std::function<void(std::shared_ptr<UsbDevice>)>;
    using RemovalHandler = std::function<void(const std::shared_ptr<UsbDevice>&)>;

    virtual ~UsbHostBackend() = default;

    // Reports every device present now, then later arrivals and removals, on the stack's
    // thread (from Service).
    virtual void Start(ArrivalHandler arrived, RemovalHandler removed) = 0;
    // Lets pending transfers and hotplug events progress; waits at most waitMs for them.
    virtual void Service(std::uint32_t waitMs) = 0;
    // The moment (platform::MicroTime) by which Service has something to deliver, for a
    // backend that can tell: a waiter sleeps until then instead of blocking in Service.
    // Nothing when only the outside world knows, or nothing is pending.
    virtual std::optional<std::uint64_t> NextDueMicros() const { return std::nullopt; }
    // Whether Service really blocks until the outside world reports something (a real bus).
    virtual bool WaitsInService() const { return false; }
};

}  // namespace usb
