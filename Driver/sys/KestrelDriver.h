// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "platform/framework/KDriver.h"

// The driver object of kestrel: one per loaded driver, it creates a KestrelDevice for every
// recorder the system adds.
class KestrelDriver : public framework::KDriver {
public:
    kernel::NTSTATUS DriverEntry(const char* registryPath) override;
    kernel::NTSTATUS AddDevice(kernel::DeviceObject* physicalDevice) override;

private:
    std::uint32_t m_Unit = 0;  // devices added so far; the next device's unit number
};
