// SPDX-License-Identifier: MIT
#pragma once

// The USB side of the framework: the USB device below a driver, its interface and pipes.
// Pipes and interfaces are registered with the lower device when they are set up; activating
// a configuration binds them to what the device offers.

#include <cstdint>
#include <vector>

#include "platform/kernel/KernelServices.h"
#include "platform/kernel/Urb.h"

namespace framework {

class KPnpDevice;
class KUsbInterface;
class KUsbPipe;

enum class ActivateResult {
    Success,
    SuccessNotAllPipesConfigured,  // an endpoint of the interface has no pipe object
    DescriptorUnreadable,
    ConfigurationNotFound,
    InterfaceNotFound,
    SelectFailed,
    InterfaceNotInitialised,
};

class KUsbLowerDevice {
public:
    KUsbLowerDevice() = default;
    ~KUsbLowerDevice();
    KUsbLowerDevice(const KUsbLowerDevice&) = delete;
    KUsbLowerDevice& operator=(const KUsbLowerDevice&) = delete;

    // Binds to the driver's device and the physical device below it.
    void Initialize(KPnpDevice* owner, kernel::DeviceObject* physicalDevice);

    // Reads the configuration descriptor with a buffer of descriptorBufferSize bytes, finds
    // the configuration with the value and the registered interface in it, selects it and
    // binds the registered pipes by endpoint address.
    ActivateResult ActivateConfiguration(std::uint8_t configurationValue,
                                         std::uint32_t descriptorBufferSize = 0x400);
    // Selects no configuration; pipes are unbound.
    kernel::NTSTATUS DeActivateConfiguration();
    // Frees the configuration memory and the pipe bindings.
    void ReleaseResources();

    // Passes the caller's request down with the URB; completion runs routine(context).
    kernel::NTSTATUS SubmitUrb(kernel::Irp* irp, kernel::Urb* urb,
                               kernel::CompletionRoutine routine, void* context);
    // Sends the URB in a request of its own and waits for it.
    kernel::NTSTATUS SubmitUrb(kernel::Urb* urb);
    // Resets the port of the device below and waits for it.
    kernel::NTSTATUS ResetPort();

    // A vendor control request to an endpoint; the caller owns the URB it returns (pool).
    kernel::Urb* BuildVendorRequest(std::uint8_t* buffer, std::uint32_t length,
                                    std::uint8_t requestTypeReservedBits, std::uint8_t request,
                                    std::uint16_t value, bool in, bool shortOk,
                                    std::uint16_t index = 0);
    void FreeUrb(kernel::Urb* urb);

    const kernel::KernelServices& K() const;
    kernel::DeviceObject* NextLower() const { return m_nextLower; }
    void SetNextLower(kernel::DeviceObject* device) { m_nextLower = device; }

    void RegisterInterface(KUsbInterface* usbInterface) { m_interface = usbInterface; }
    void RegisterPipe(KUsbPipe* pipe) { m_pipes.push_back(pipe); }

private:
    KPnpDevice* m_owner = nullptr;
    kernel::DeviceObject* m_physicalDevice = nullptr;
    kernel::DeviceObject* m_nextLower = nullptr;
    KUsbInterface* m_interface = nullptr;
    std::vector<KUsbPipe*> m_pipes;
    std::vector<std::uint8_t> m_configuration;  // the selected configuration descriptor
};

class KUsbInterface {
public:
    void Initialize(KUsbLowerDevice& lower, std::uint8_t interfaceNumber,
                    std::uint8_t configurationValue, std::uint8_t alternateSetting);
    bool IsInitialised() const { return m_lower != nullptr; }
    std::uint8_t InterfaceNumber() const { return m_interfaceNumber; }
    std::uint8_t ConfigurationValue() const { return m_configurationValue; }
    std::uint8_t AlternateSetting() const { return m_alternateSetting; }

private:
    KUsbLowerDevice* m_lower = nullptr;
    std::uint8_t m_interfaceNumber = 0;
    std::uint8_t m_configurationValue = 1;
    std::uint8_t m_alternateSetting = 0;
};

class KUsbPipe {
public:
    void Initialize(KUsbLowerDevice& lower, std::uint8_t endpointAddress,
                    std::uint32_t maximumTransferSize);
    std::uint8_t EndpointAddress() const { return m_endpointAddress; }
    std::uint32_t MaximumTransferSize() const { return m_maximumTransferSize; }
    bool IsBound() const { return m_handle != 0; }

    // A bulk transfer over the caller's buffer; null when there is no memory or no binding.
    // The caller frees it with the lower device's FreeUrb.
    kernel::Urb* BuildBulkTransfer(std::uint8_t* buffer, std::uint32_t length, bool in,
                                   bool shortOk);

private:
    friend class KUsbLowerDevice;
    KUsbLowerDevice* m_lower = nullptr;
    std::uint8_t m_endpointAddress = 0;
    std::uint32_t m_maximumTransferSize = 0;
    kernel::PipeHandle m_handle = 0;
};

}  // namespace framework
