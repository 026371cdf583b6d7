// SPDX-License-Identifier: MIT
#include "KPnpDevice.h"

#include <algorithm>
#include <map>
#include <new>

#include "KUsb.h"

namespace framework {

using namespace kernel;

namespace {

// Never destroyed: a program that ends through exit() removes its devices from static
// destructors, and this map may have been made after the stack that removes them.
std::map<DeviceObject*, KPnpDevice*>& Devices() {
    using Map = std::map<DeviceObject*, KPnpDevice*>;
    alignas(Map) static unsigned char storage[sizeof(Map)];
    static Map* const devices = new (storage) Map();
    return *devices;
}

// Runs when the lower driver finishes an IRP sent by ForwardAndWait. The context lives on that
// waiting function's stack, so it must not be touched once the event is set. The returned status
// stops completion here and leaves the IRP to the waiter, which still has to complete it.
NTSTATUS SignalForwardDone(DeviceObject*, Irp*, void* context) {
    auto* pair = static_cast<std::pair<const KernelServices*, EventHandle>*>(context);
    pair->first->setEvent(pair->second);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

}  // namespace

KPnpDevice* DeviceOf(DeviceObject* device) {
    auto it = Devices().find(device);
    return it == Devices().end() ? nullptr : it->second;
}

// The driver object must already carry its service table, since every call here goes through it. A
// failure is only recorded in m_constructorStatus, as a constructor has no status to return.
KPnpDevice::KPnpDevice(DeviceObject* self, DeviceObject* physicalDevice,
                       const platform::Guid* interfaceClass)
    : m_self(self), m_physicalDevice(physicalDevice), m_services(self->driver->services) {
    Devices()[self] = this;
    m_idle = K().createEvent();
    // No request is outstanding yet, so the event starts signalled; otherwise removing an unused
    // device would wait forever.
    K().setEvent(m_idle);
    m_nextLower = K().attachDeviceToDeviceStack(self, physicalDevice);
    // Leaves early with DO_DEVICE_INITIALIZING still set and no interface registered.
    if (m_nextLower == nullptr) {
        m_constructorStatus = STATUS_NO_SUCH_DEVICE;
        return;
    }
    if (interfaceClass != nullptr) {
        m_constructorStatus = K().registerDeviceInterface(physicalDevice, interfaceClass,
                                                          m_interfaceLink, sizeof m_interfaceLink);
        m_hasInterface = NT_SUCCESS(m_constructorStatus);
    }
    self->flags &= ~DO_DEVICE_INITIALIZING;
}

KPnpDevice::~KPnpDevice() {
    // From here on DeviceOf gives null for this object, and RouteRequest answers
    // STATUS_NO_SUCH_DEVICE.
    Devices().erase(m_self);
    K().destroyEvent(m_idle);
}

// The IRP may be gone once completeRequest returns, so the status comes back from the parameter
// and callers must not touch irp afterwards.
NTSTATUS KPnpDevice::Complete(Irp* irp, NTSTATUS status, std::uintptr_t information) {
    irp->ioStatus.status = status;
    irp->ioStatus.information = information;
    K().completeRequest(irp);
    return status;
}

// Reuses the current stack location for the lower driver, so no completion routine can be set on
// this path and the IRP is no longer ours after the call.
NTSTATUS KPnpDevice::PassThrough(Irp* irp) {
    SkipCurrentStackLocation(irp);
    return K().callDriver(m_nextLower, irp);
}

NTSTATUS KPnpDevice::Create(Irp* irp) {
    return Complete(irp, STATUS_SUCCESS);
}
NTSTATUS KPnpDevice::Close(Irp* irp) {
    return Complete(irp, STATUS_SUCCESS);
}
NTSTATUS KPnpDevice::CleanUp(Irp* irp) {
    return Complete(irp, STATUS_SUCCESS);
}
NTSTATUS KPnpDevice::Read(Irp* irp) {
    return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}
NTSTATUS KPnpDevice::Write(Irp* irp) {
    return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}
NTSTATUS KPnpDevice::DeviceControl(Irp* irp) {
    return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}
NTSTATUS KPnpDevice::SystemControl(Irp* irp) {
    return PassThrough(irp);
}
NTSTATUS KPnpDevice::OnStartDevice(Irp*) {
    return STATUS_SUCCESS;
}
NTSTATUS KPnpDevice::OnStopDevice(Irp*) {
    return STATUS_SUCCESS;
}
NTSTATUS KPnpDevice::OnRemoveDevice(Irp*) {
    return STATUS_SUCCESS;
}
NTSTATUS KPnpDevice::DefaultPnp(Irp* irp) {
    return PassThrough(irp);
}

NTSTATUS KPnpDevice::DefaultPower(Irp* irp) {
    // Done before the IRP goes down, while it still belongs to this driver.
    K().startNextPowerIrp(irp);
    CopyCurrentStackLocationToNext(irp);
    return K().callPowerDriver(m_nextLower, irp);
}

// Hands m_nextLower on at once, which the constructor has already filled in. Null just clears the
// link.
void KPnpDevice::SetLowerDevice(KUsbLowerDevice* lower) {
    m_lower = lower;
    if (m_lower != nullptr) {
        m_lower->SetNextLower(m_nextLower);
    }
}

void KPnpDevice::SetPnpPolicy() {
    m_pnpPolicy = true;
}

void KPnpDevice::SetPowerPolicy(bool /*supportWaking*/) {
    m_powerPolicy = true;
}

void KPnpDevice::SetDevicePowerState(DevicePowerState state) {
    K().setPowerState(m_self, state);
}

// Only the step from 0 to 1 resets the event. With two requests in flight the count goes 1, 2, 1,
// 0, and the event is set again only at the last step.
void KPnpDevice::IncrementOutstandingRequestCount() {
    if (m_outstanding++ == 0) {
        K().resetEvent(m_idle);
    }
}

void KPnpDevice::DecrementOutstandingRequestCount() {
    // The first test keeps a surplus release from taking the count below zero.
    if (m_outstanding > 0 && --m_outstanding == 0) {
        K().setEvent(m_idle);
    }
}

void KPnpDevice::SetInterfaceState(bool enable) {
    // The link is usable only if registration succeeded; a device without an interface passes
    // through here unchanged.
    if (m_hasInterface) {
        K().setDeviceInterfaceState(m_interfaceLink, enable);
    }
}

NTSTATUS KPnpDevice::Dispatch(Irp* irp) {
    switch (CurrentStackLocation(irp)->major) {
        case IrpMajor::Pnp:
            return DispatchPnp(irp);
        case IrpMajor::Power:
            return DefaultPower(irp);
        case IrpMajor::Create:
            // Only opening is refused after removal. Close and Cleanup are let through in every
            // state, so handles still open can be given up.
            if (m_state == State::SurpriseRemoved || m_state == State::Removed) {
                return Complete(irp, STATUS_DELETE_PENDING);
            }
            return Create(irp);
        case IrpMajor::Close:
            return Close(irp);
        case IrpMajor::Cleanup:
            return CleanUp(irp);
        case IrpMajor::SystemControl:
            return SystemControl(irp);
        case IrpMajor::Read:
        case IrpMajor::Write:
        case IrpMajor::DeviceControl:
            return DispatchIo(irp);
        case IrpMajor::InternalDeviceControl:
            break;
    }
    return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

// Chooses by state: refuse after removal, hold or refuse while not running, run when started.
// Holding needs SetPnpPolicy; without it the caller gets STATUS_DEVICE_NOT_CONNECTED at once.
NTSTATUS KPnpDevice::DispatchIo(Irp* irp) {
    switch (m_state) {
        case State::SurpriseRemoved:
        case State::Removed:
            return Complete(irp, STATUS_DELETE_PENDING);
        case State::NotStarted:
        case State::Stopped:
            if (m_pnpPolicy) {
                // Held until the next start; the caller may cancel it meanwhile.
                if (irp->cancel.load()) {
                    return Complete(irp, STATUS_CANCELLED);
                }
                MarkIrpPending(irp);
                irp->cancelRoutine.store(CancelHeldRequest);
                m_held.push_back(irp);
                return STATUS_PENDING;
            }
            return Complete(irp, STATUS_DEVICE_NOT_CONNECTED);
        case State::Started:
            break;
    }
    return RunIo(irp);
}

// Counts the request before its handler runs, so a removal cannot finish underneath it. A handler
// that returns STATUS_PENDING must see to it that DecrementOutstandingRequestCount is called once
// at completion, or removal waits forever.
NTSTATUS KPnpDevice::RunIo(Irp* irp) {
    IncrementOutstandingRequestCount();
    NTSTATUS status = STATUS_INVALID_DEVICE_REQUEST;
    switch (CurrentStackLocation(irp)->major) {
        case IrpMajor::Read:
            status = Read(irp);
            break;
        case IrpMajor::Write:
            status = Write(irp);
            break;
        default:
            status = DeviceControl(irp);
            break;
    }
    // A pending request releases its count from its completion.
    if (status != STATUS_PENDING) {
        DecrementOutstandingRequestCount();
    }
    return status;
}

void KPnpDevice::CancelHeldRequest(DeviceObject* device, Irp* irp) {
    // A cancel routine receives only the device object, so its KPnpDevice is looked up again.
    KPnpDevice* self = DeviceOf(device);
    if (self == nullptr) {
        return;
    }
    auto it = std::find(self->m_held.begin(), self->m_held.end(), irp);
    if (it != self->m_held.end()) {
        self->m_held.erase(it);
        self->Complete(irp, STATUS_CANCELLED);
    }
}

void KPnpDevice::RunHeldRequests() {
    // Runs in arrival order and checks the state on each pass, since a handler may change it.
    while (!m_held.empty() && m_state == State::Started) {
        Irp* irp = m_held.front();
        m_held.pop_front();
        // Taking the routine out atomically claims the IRP: a non-null result means cancellation
        // can no longer start through it.
        if (irp->cancelRoutine.exchange(nullptr) == nullptr) {
            continue;  // its cancellation is under way
        }
        RunIo(irp);
    }
}

void KPnpDevice::FailHeldRequests(NTSTATUS status) {
    while (!m_held.empty()) {
        Irp* irp = m_held.front();
        m_held.pop_front();
        if (irp->cancelRoutine.exchange(nullptr) != nullptr) {
            Complete(irp, status);
        }
    }
}

// Sends the IRP down and blocks until the lower drivers are done with it. The event is signalled
// whether they finish at once or later, so callDriver's result is not needed and the final status
// is read from the IRP.
NTSTATUS KPnpDevice::ForwardAndWait(Irp* irp) {
    std::pair<const KernelServices*, EventHandle> done{m_services, K().createEvent()};
    CopyCurrentStackLocationToNext(irp);
    SetCompletionRoutine(irp, SignalForwardDone, &done);
    K().callDriver(m_nextLower, irp);
    K().waitForEvent(done.second, kWaitForever);
    K().destroyEvent(done.second);
    return irp->ioStatus.status;
}

NTSTATUS KPnpDevice::DispatchPnp(Irp* irp) {
    const std::uint8_t minor = CurrentStackLocation(irp)->minor;
    switch (minor) {
        case IRP_MN_START_DEVICE: {
            // The lower drivers start first, so OnStartDevice can already talk to the device.
            NTSTATUS status = ForwardAndWait(irp);
            if (NT_SUCCESS(status)) {
                status = OnStartDevice(irp);
            }
            if (NT_SUCCESS(status)) {
                // Must precede RunHeldRequests, whose loop runs only in the Started state. After a
                // failed start the state is unchanged and held requests stay queued.
                m_state = State::Started;
                SetInterfaceState(true);
                RunHeldRequests();
            }
            // Complete overwrites the information field, so the lower driver's value is passed
            // back in.
            return Complete(irp, status, irp->ioStatus.information);
        }
        case IRP_MN_STOP_DEVICE: {
            // Stopping goes the other way round from starting: this driver first, while the lower
            // ones still run. A failing status is reported but does not prevent the Stopped state.
            const NTSTATUS status = OnStopDevice(irp);
            m_state = State::Stopped;
            SetInterfaceState(false);
            irp->ioStatus.status = status;
            return PassThrough(irp);
        }
        case IRP_MN_QUERY_STOP_DEVICE:
        case IRP_MN_CANCEL_STOP_DEVICE:
        case IRP_MN_QUERY_REMOVE_DEVICE:
        case IRP_MN_CANCEL_REMOVE_DEVICE:
            irp->ioStatus.status = STATUS_SUCCESS;
            return PassThrough(irp);
        case IRP_MN_SURPRISE_REMOVAL:
            // Set before the queue is emptied, so that new requests are refused instead of joining
            // it.
            m_state = State::SurpriseRemoved;
            SetInterfaceState(false);
            FailHeldRequests(STATUS_DELETE_PENDING);
            irp->ioStatus.status = STATUS_SUCCESS;
            return PassThrough(irp);
        case IRP_MN_REMOVE_DEVICE: {
            m_state = State::Removed;
            SetInterfaceState(false);
            FailHeldRequests(STATUS_DELETE_PENDING);
            // Removal waits for the requests in flight.
            K().waitForEvent(m_idle, kWaitForever);
            OnRemoveDevice(irp);
            irp->ioStatus.status = STATUS_SUCCESS;
            // Copied to locals because the members are gone after the destructor call below, yet
            // the device object must still be deleted.
            DeviceObject* self = m_self;
            DeviceObject* lower = m_nextLower;
            const KernelServices& k = K();
            // Sent down before detaching, while the lower device is still attached. The status is
            // kept for the return, after both objects are gone.
            const NTSTATUS status = PassThrough(irp);
            k.detachDevice(lower);
            // The device lives in its object's extension: it ends with the object.
            this->~KPnpDevice();
            k.deleteDevice(self);
            return status;
        }
        default:
            return DefaultPnp(irp);
    }
}

}  // namespace framework
