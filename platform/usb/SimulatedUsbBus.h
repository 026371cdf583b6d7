// SPDX-License-Identifier: MIT
#pragma once

// A USB bus whose devices are C++ objects. Attach and Detach stand for plugging and pulling
// the cable; to the host a detach is always a surprise. Each device sits on a port of its own
// speed, which bounds how fast its transfers complete, so figures measured on it respect the
// physical limit of a real bus.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "BusSpeed.h"
#include "SimulatedUsbDevice.h"
#include "UsbDevice.h"

namespace usb {

class SimulatedUsbBus : public UsbHostBackend {
public:
    SimulatedUsbBus() = default;
    ~SimulatedUsbBus() override;
    SimulatedUsbBus(const SimulatedUsbBus&) = delete;
    SimulatedUsbBus& operator=(const SimulatedUsbBus&) = delete;

    void Attach(std::shared_ptr<SimulatedUsbDevice> device, BusSpeed speed = BusSpeed::Unlimited);
    // Pulls the device: its pending transfers fail with NoDevice and the host hears of it.
    void Detach(const std::shared_ptr<SimulatedUsbDevice>& device);

    void Start(ArrivalHandler arrived, RemovalHandler removed) override;
    // Never blocks: the bus knows when its transfers are due (NextDueMicros).
    void Service(std::uint32_t waitMs) override;
    std::optional<std::uint64_t> NextDueMicros() const override;

private:
    std::vector<std::shared_ptr<SimulatedUsbDevice>> m_devices;
    ArrivalHandler m_arrived;
    RemovalHandler m_removed;
    bool m_started = false;
    std::uint32_t m_nextLocation = 1;
};

}  // namespace usb
