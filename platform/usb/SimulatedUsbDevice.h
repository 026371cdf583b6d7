// SPDX-License-Identifier: MIT
#pragma once

// A USB device that is a C++ object: it has real descriptors built from a short description
// and answers transfers through the virtual handlers below. Test devices with odd
// descriptors and the emulated recorder are such devices.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "BusFrameSchedule.h"
#include "BusSpeed.h"
#include "UsbDevice.h"

namespace usb {

class SimulatedUsbBus;

struct EndpointDescription {
    std::uint8_t address = 0;  // bit 7 set: IN
    std::uint16_t maxPacketSize = 64;
};

struct DeviceDescription {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t bcdDevice = 0x0100;
    std::uint8_t configurationValue = 1;  // the one configuration's value
    std::uint8_t interfaceNumber = 0;
    std::vector<EndpointDescription> endpoints;
};

// How a simulated device answers one transfer.
enum class DeviceAnswer {
    Done,   // moved the bytes given back
    Nak,    // nothing now: the transfer stays pending and is offered again later
    Stall,  // the endpoint refuses
};

class SimulatedUsbDevice : public UsbDevice {
public:
    explicit SimulatedUsbDevice(DeviceDescription description);
    ~SimulatedUsbDevice() override;

    std::string HardwareId() const override;
    std::string Location() const override;
    TransferStatus GetDescriptor(std::uint8_t type, std::uint8_t index, std::uint8_t* buffer,
                                 std::size_t length, std::size_t& transferred) override;
    TransferStatus SetConfiguration(std::uint8_t value) override;
    TransferStatus ControlTransfer(const SetupPacket& setup, std::uint8_t* data,
                                   std::size_t& transferred) override;
    std::uint64_t SubmitBulk(std::shared_ptr<BulkTransfer> transfer) override;
    void CancelBulk(std::uint64_t id) override;
    TransferStatus ResetPort() override;

    const DeviceDescription& Description() const { return m_description; }
    std::uint8_t ActiveConfiguration() const { return m_activeConfiguration; }
    std::size_t PendingTransfers() const { return m_pending.size(); }
    // Every SET_CONFIGURATION the host sent, in order.
    const std::vector<std::uint8_t>& ConfigurationHistory() const { return m_configurationHistory; }
    bool IsConnected() const { return m_connected; }
    // The speed of the port the device was attached to, and the time of the (micro)frames
    // that have carried its transfers there so far.
    BusSpeed Speed() const { return m_speed; }
    std::uint64_t BusyMicros() const { return m_schedule.BusyMicros(); }
    // The device takes itself off the bus at the bus's next service, as a pulled cable does.
    void RequestDisconnect() { m_disconnectRequested = true; }

protected:
    // Device side: bulk OUT data arrived; accepted is how much the device took.
    virtual DeviceAnswer OnBulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t n,
                                   std::size_t& accepted);
    // Device side: the host asks for up to n bytes.
    virtual DeviceAnswer OnBulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t n,
                                  std::size_t& delivered);
    // Device side: a vendor control request (data to the device for OUT, from it for IN).
    virtual DeviceAnswer OnVendorRequest(const SetupPacket& setup, std::uint8_t* data,
                                         std::size_t& transferred);
    // Device side: the port was reset.
    virtual void OnPortReset() {}

private:
    friend class SimulatedUsbBus;

    struct Pending {
        std::shared_ptr<BulkTransfer> transfer;
        std::optional<std::uint64_t> dueMicros;  // set once the device answered: bus time
        TransferStatus status = TransferStatus::Completed;
        std::size_t transferred = 0;
    };

    // Offers pending transfers to the device again and completes those that are due.
    void Service();
    std::optional<std::uint64_t> NextDueMicros() const;
    void Attempt(Pending& pending);
    // When a transfer of n bytes that the device has just answered completes on the port.
    std::uint64_t ReserveBusTime(std::size_t n);
    void Disconnect();
    bool EndpointExists(std::uint8_t address) const;

    DeviceDescription m_description;
    SimulatedUsbBus* m_bus = nullptr;
    std::string m_location;
    bool m_connected = false;
    bool m_disconnectRequested = false;
    BusSpeed m_speed = BusSpeed::Unlimited;
    BusFrameSchedule m_schedule;
    std::uint8_t m_activeConfiguration = 0;
    std::vector<std::uint8_t> m_configurationHistory;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, Pending> m_pending;
};

}  // namespace usb
