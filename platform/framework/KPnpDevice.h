// SPDX-License-Identifier: MIT
#pragma once

// A Plug and Play device: lives in its device object's extension, receives every request the
// framework routes to it, and carries the standard policies: requests held while the device is
// stopped and run at the next start, STATUS_DELETE_PENDING once it is removed, removal that
// waits for the requests in flight, the device interface enabled only while started.

#include <cstdint>
#include <deque>

#include "platform/Guid.h"
#include "platform/kernel/KernelServices.h"

namespace framework {

class KUsbLowerDevice;

class KPnpDevice {
public:
    // Attaches the new device object above the physical device and registers the interface.
    KPnpDevice(kernel::DeviceObject* self, kernel::DeviceObject* physicalDevice,
               const platform::Guid* interfaceClass);
    virtual ~KPnpDevice();
    KPnpDevice(const KPnpDevice&) = delete;
    KPnpDevice& operator=(const KPnpDevice&) = delete;

    kernel::NTSTATUS ConstructorStatus() const { return m_constructorStatus; }
    kernel::DeviceObject* Self() const { return m_self; }
    kernel::DeviceObject* PhysicalDevice() const { return m_physicalDevice; }
    // The device requests are passed on to: the top of the stack below at attach time.
    kernel::DeviceObject* NextLowerDevice() const { return m_nextLower; }
    const kernel::KernelServices& K() const { return *m_services; }

    // Handlers a driver overrides; the defaults complete or pass the request on.
    virtual kernel::NTSTATUS Create(kernel::Irp* irp);
    virtual kernel::NTSTATUS Close(kernel::Irp* irp);
    virtual kernel::NTSTATUS Read(kernel::Irp* irp);
    virtual kernel::NTSTATUS Write(kernel::Irp* irp);
    virtual kernel::NTSTATUS DeviceControl(kernel::Irp* irp);
    virtual kernel::NTSTATUS CleanUp(kernel::Irp* irp);
    virtual kernel::NTSTATUS SystemControl(kernel::Irp* irp);
    virtual kernel::NTSTATUS OnStartDevice(kernel::Irp* irp);
    virtual kernel::NTSTATUS OnStopDevice(kernel::Irp* irp);
    virtual kernel::NTSTATUS OnRemoveDevice(kernel::Irp* irp);
    virtual kernel::NTSTATUS DefaultPnp(kernel::Irp* irp);
    virtual kernel::NTSTATUS DefaultPower(kernel::Irp* irp);

    // Completes a request with status and information.
    kernel::NTSTATUS Complete(kernel::Irp* irp, kernel::NTSTATUS status,
                              std::uintptr_t information = 0);
    // Passes a request on unchanged to the device below.
    kernel::NTSTATUS PassThrough(kernel::Irp* irp);
    // A pending request's completion releases its count with this.
    void DecrementOutstandingRequestCount();

    // Policies.
    void SetLowerDevice(KUsbLowerDevice* lower);
    void SetPnpPolicy();
    void SetPowerPolicy(bool supportWaking);

    // Reports the device's power state to the power manager.
    void SetDevicePowerState(kernel::DevicePowerState state);

    // The framework's entry for every request of this device.
    kernel::NTSTATUS Dispatch(kernel::Irp* irp);

    enum class State { NotStarted, Started, Stopped, SurpriseRemoved, Removed };
    State CurrentState() const { return m_state; }

private:
    kernel::NTSTATUS DispatchPnp(kernel::Irp* irp);
    kernel::NTSTATUS DispatchIo(kernel::Irp* irp);
    kernel::NTSTATUS RunIo(kernel::Irp* irp);
    // Sends a request down and waits for it to come back (the start must run after the
    // devices below have started).
    kernel::NTSTATUS ForwardAndWait(kernel::Irp* irp);
    void SetInterfaceState(bool enable);
    void RunHeldRequests();
    void FailHeldRequests(kernel::NTSTATUS status);
    void IncrementOutstandingRequestCount();
    static void CancelHeldRequest(kernel::DeviceObject* device, kernel::Irp* irp);

    kernel::DeviceObject* m_self;
    kernel::DeviceObject* m_physicalDevice;
    kernel::DeviceObject* m_nextLower = nullptr;  // the stack below, as attached
    const kernel::KernelServices* m_services;
    kernel::NTSTATUS m_constructorStatus = kernel::STATUS_SUCCESS;
    char m_interfaceLink[256] = {};
    bool m_hasInterface = false;
    KUsbLowerDevice* m_lower = nullptr;
    bool m_pnpPolicy = false;
    bool m_powerPolicy = false;
    State m_state = State::NotStarted;
    std::deque<kernel::Irp*> m_held;
    int m_outstanding = 0;
    kernel::EventHandle m_idle = nullptr;  // signalled while no request is outstanding
};

// The KPnpDevice that lives in a device object's extension.
KPnpDevice* DeviceOf(kernel::DeviceObject* device);

}  // namespace framework
