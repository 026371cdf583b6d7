// SPDX-License-Identifier: MIT
#pragma once

// A USB bus whose devices are C++ objects. Attach and Detach stand for plugging and pulling
// the cable; to the host a detach is always a surprise. The bus speed bounds how fast
// transfers complete, so figures measured on it respect the physical limit of a real bus.

#include <cstdint>
#include <memory>
#include <vector>

#include "SimulatedUsbDevice.h"
#include "UsbDevice.h"

namespace usb {

enum class BusSpeed {
    Full,       // 12 Mbit/s: at most 19 bulk packets of 64 bytes per 1 ms frame
    High,       // 480 Mbit/s: at most 13 bulk packets of 512 bytes per 125 us microframe
    Unlimited,  // transfers complete as soon as the device answers
};

class SimulatedUsbBus : public UsbHostBackend {
public:
    SimulatedUsbBus() = default;
    ~SimulatedUsbBus() override;
    SimulatedUsbBus(const SimulatedUsbBus&) = delete;
    SimulatedUsbBus& operator=(const SimulatedUsbBus&) = delete;

    void Attach(std::shared_ptr<SimulatedUsbDevice> device);
    // Pulls the device: its pending transfers fail with NoDevice and the host hears of it.
    void Detach(const std::shared_ptr<SimulatedUsbDevice>& device);

    void SetSpeed(BusSpeed speed) { m_speed = speed; }
    BusSpeed Speed() const { return m_speed; }
    // Bytes per millisecond the bus carries at most (0: unlimited).
    std::uint32_t BytesPerMs() const;

    void Start(ArrivalHandler arrived, RemovalHandler removed) override;
    void Service(std::uint32_t waitMs) override;

    // When (platform::MicroTime) a transfer of n bytes submitted now would finish.
    std::uint64_t ReserveBusTime(std::size_t n);

private:
    std::vector<std::shared_ptr<SimulatedUsbDevice>> m_devices;
    ArrivalHandler m_arrived;
    RemovalHandler m_removed;
    bool m_started = false;
    BusSpeed m_speed = BusSpeed::Unlimited;
    std::uint64_t m_busyUntilMicros = 0;
    std::uint32_t m_nextLocation = 1;
};

}  // namespace usb
