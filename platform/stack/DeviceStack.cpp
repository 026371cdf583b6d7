// SPDX-License-Identifier: MIT
#include "DeviceStack.h"

#include <dlfcn.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "DeviceStackInternals.h"
#include "platform/Clock.h"

namespace stack {

using namespace kernel;

namespace {

// Plays the kernel's part for loaded USB drivers: plain functions fill the service table that
// drivers call, while Impl handles arrival, removal and waiting. Backends report a device to
// OnArrival, which builds a node, lets the matching driver layer its objects on it and starts it.
// Requests go down through CallDriver and come back up through CompleteRequest. The service
// functions take no context and reach their state through g_active, so it must be set before a
// driver runs and stay set until the last has unloaded. Load drivers before adding backends:
// devices are matched only on arrival.
DeviceStack::Impl* g_active = nullptr;

// ---- the service table -----------------------------------------------------------------------

NTSTATUS CreateDevice(DriverObject* driver, std::uint32_t extensionSize, std::uint32_t deviceType,
                      std::uint32_t characteristics, bool exclusive, DeviceObject** device) {
    *device = nullptr;
    auto record = std::make_unique<DeviceObjectRecord>();
    if (extensionSize > 0) {
        record->extension = std::make_unique<std::uint8_t[]>(extensionSize);
    }
    record->exclusive = exclusive;
    DeviceObject& object = record->object;
    object.driver = driver;
    object.deviceType = deviceType;
    object.characteristics = characteristics;
    object.flags = DO_DEVICE_INITIALIZING | (exclusive ? DO_EXCLUSIVE : 0);
    object.deviceExtension = record->extension.get();
    object.extensionSize = extensionSize;
    object.stackContext = record.get();
    *device = &object;
    // The map owns the record, and the object sits inside it on the heap, so the pointer given to
    // the driver stays valid until DeleteDevice erases the entry, extension included.
    g_active->deviceObjects.emplace(&object, std::move(record));
    return STATUS_SUCCESS;
}

void DeleteDevice(DeviceObject* device) {
    g_active->deviceObjects.erase(device);
}

// Finds the current top above target, puts source there and returns the object it now sits on.
// That is where the driver passes requests down, and it can differ from target when another layer
// was attached earlier.
DeviceObject* AttachDeviceToDeviceStack(DeviceObject* source, DeviceObject* target) {
    DeviceObject* top = target;
    while (top->attachedDevice != nullptr) {
        top = top->attachedDevice;
    }
    top->attachedDevice = source;
    // SendPnp sizes its request by the top object's stackSize, so each layer must add one: on a
    // lower object of size 1, source gets 2.
    source->stackSize = top->stackSize + 1;
    if (DeviceObjectRecord* record = g_active->RecordOf(source)) {
        // Gives the new layer the node of its target, so NodeOf works for driver objects too. The
        // target must already be bound to a node, which OnArrival does before it calls addDevice.
        record->node = g_active->NodeOf(target);
    }
    return top;
}

void DetachDevice(DeviceObject* lowerDevice) {
    lowerDevice->attachedDevice = nullptr;
}

NTSTATUS RegisterDeviceInterface(DeviceObject* physicalDevice, const platform::Guid* interfaceClass,
                                 char* symbolicLink, std::size_t symbolicLinkSize) {
    DeviceNode* node = g_active->NodeOf(physicalDevice);
    if (node == nullptr || interfaceClass == nullptr) {
        return STATUS_INVALID_PARAMETER;
    }
    std::shared_ptr<DeviceNode> shared;
    // NodeOf yields a bare pointer, but the file target takes shared ownership, so the owning
    // pointer is looked up by address.
    for (const auto& n : g_active->nodes) {
        if (n.get() == node) {
            shared = n;
        }
    }
    auto record = std::make_unique<InterfaceRecord>();
    record->registration = platform::RegisterDeviceInterface(
        *interfaceClass, "usb-" + node->usb->Location(), MakeStackFileTarget(shared), false);
    record->symbolicLink = record->registration.Path();
    // The extra byte is for the terminating zero: a 20-character link needs a buffer of at least
    // 21. On failure the record is dropped here and the node never lists the interface.
    if (record->symbolicLink.size() + 1 > symbolicLinkSize) {
        return STATUS_BUFFER_TOO_SMALL;
    }
    std::memcpy(symbolicLink, record->symbolicLink.c_str(), record->symbolicLink.size() + 1);
    node->interfaces.push_back(std::move(record));
    return STATUS_SUCCESS;
}

NTSTATUS SetDeviceInterfaceState(const char* symbolicLink, bool enable) {
    for (const auto& node : g_active->nodes) {
        for (const auto& record : node->interfaces) {
            if (record->symbolicLink == symbolicLink) {
                record->registration.SetEnabled(enable);
                return STATUS_SUCCESS;
            }
        }
    }
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS WriteDeviceParameter(DeviceObject* physicalDevice, const char* name, const char* value) {
    DeviceNode* node = g_active->NodeOf(physicalDevice);
    if (node == nullptr || name == nullptr || value == nullptr) {
        return STATUS_INVALID_PARAMETER;
    }
    node->parameters[name] = value;
    return STATUS_SUCCESS;
}

Irp* AllocateIrp(int stackSize) {
    if (stackSize < 1 || stackSize > static_cast<int>(kMaxStackSize)) {
        return nullptr;
    }
    auto irp = std::make_unique<Irp>();
    irp->stackCount = stackSize;
    irp->currentLocation = stackSize;  // one above the top: the first call moves onto it
    // A request that comes back with its status untouched thus reads as not supported, rather than
    // as a success nobody reported.
    irp->ioStatus.status = STATUS_NOT_SUPPORTED;
    Irp* raw = irp.get();
    g_active->irps.emplace(raw, std::move(irp));
    return raw;
}

void FreeIrp(Irp* irp) {
    g_active->irps.erase(irp);
}

NTSTATUS CallDriver(DeviceObject* device, Irp* irp) {
    // Locations are used from the highest index down. With stackCount 2, currentLocation starts at
    // 2, the first call moves to 1 and the next driver's call to 0. The caller must have filled
    // the location below its own beforehand.
    --irp->currentLocation;
    assert(irp->currentLocation >= 0 && "request stack too small for the device stack");
    IoStackLocation* location = CurrentStackLocation(irp);
    location->device = device;
    DriverDispatch dispatch =
        device->driver->majorFunction[static_cast<std::size_t>(location->major)];
    // The request is completed even though no driver handles it; otherwise completion routines
    // would not run and a waiter in WaitForIrp would never see it finish.
    if (dispatch == nullptr) {
        irp->ioStatus.status = STATUS_INVALID_DEVICE_REQUEST;
        irp->ioStatus.information = 0;
        StackServices().completeRequest(irp);
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    return dispatch(device, irp);
}

void CompleteRequest(Irp* irp) {
    // From here on CancelIrp finds no routine and returns false, so a request already being
    // completed is not cancelled as well.
    irp->cancelRoutine.store(nullptr);
    // Unwind: each location's completion routine belongs to the driver above it.
    while (irp->currentLocation < irp->stackCount) {
        IoStackLocation& location = irp->stack[irp->currentLocation];
        // Moved up before the routine runs, so a later CompleteRequest resumes with the next
        // layer. From location 0 of 2, the routine stored in 0 is called with the device of
        // location 1; above the top there is no device and it gets null.
        ++irp->currentLocation;
        if (location.completion != nullptr) {
            DeviceObject* upper = irp->currentLocation < irp->stackCount
                                      ? irp->stack[irp->currentLocation].device
                                      : nullptr;
            const CompletionRoutine routine = location.completion;
            // Cleared first so that the routine cannot run twice for the same location.
            location.completion = nullptr;
            // The routine has taken the request back and may already have freed it, so it must not
            // be touched after this answer. It counts as completed only once a further
            // CompleteRequest has unwound the rest.
            if (routine(upper, irp, location.completionContext) ==
                STATUS_MORE_PROCESSING_REQUIRED) {
                return;
            }
        }
    }
    irp->completed.store(true);
}

bool CancelIrp(Irp* irp) {
    irp->cancel.store(true);
    // The exchange takes the routine out as it reads it, so it runs at most once. True means that
    // a routine was called, not that the request ended as cancelled; with no routine installed,
    // only the cancel flag is left for the driver to see.
    const CancelRoutine routine = irp->cancelRoutine.exchange(nullptr);
    if (routine == nullptr) {
        return false;
    }
    DeviceObject* device =
        irp->currentLocation < irp->stackCount ? irp->stack[irp->currentLocation].device : nullptr;
    routine(device, irp);
    return true;
}

void SetPowerState(DeviceObject*, DevicePowerState) {}

void StartNextPowerIrp(Irp*) {}

// Power requests take the ordinary path, because the stack keeps no power queue; for the same
// reason the two functions above do nothing.
NTSTATUS CallPowerDriver(DeviceObject* device, Irp* irp) {
    return CallDriver(device, irp);
}

// Returns null when memory runs out instead of throwing an exception into the driver.
void* AllocatePool(std::size_t bytes) {
    return ::operator new(bytes, std::nothrow);
}

void FreePool(void* memory) {
    ::operator delete(memory);
}

EventHandle CreateEvent() {
    auto event = std::make_unique<KernelEvent>();
    KernelEvent* raw = event.get();
    g_active->events.emplace(raw, std::move(event));
    return raw;
}

void DestroyEvent(EventHandle event) {
    g_active->events.erase(event);
}

void SetEvent(EventHandle event) {
    event->signalled = true;
}

void ResetEvent(EventHandle event) {
    event->signalled = false;
}

// The wait leaves the event signalled, so later waits succeed at once until ResetEvent. A timeout
// of 0 still services the backends once before it checks the event.
NTSTATUS WaitForEvent(EventHandle event, std::uint32_t timeoutMs) {
    return g_active->WaitUntil([event] { return event->signalled; }, timeoutMs) ? STATUS_SUCCESS
                                                                                : STATUS_IO_TIMEOUT;
}

// Filled by position, so the order must follow the fields of KernelServices. Entries with the same
// signature, such as SetEvent and ResetEvent, could be swapped without the compiler noticing.
const KernelServices kServices = {
    CreateDevice,
    DeleteDevice,
    AttachDeviceToDeviceStack,
    DetachDevice,
    RegisterDeviceInterface,
    SetDeviceInterfaceState,
    WriteDeviceParameter,
    AllocateIrp,
    FreeIrp,
    CallDriver,
    CompleteRequest,
    CancelIrp,
    SetPowerState,
    StartNextPowerIrp,
    CallPowerDriver,
    AllocatePool,
    FreePool,
    CreateEvent,
    DestroyEvent,
    SetEvent,
    ResetEvent,
    WaitForEvent,
};

}  // namespace

DeviceStack::Impl* ActiveStack() {
    return g_active;
}

const KernelServices& StackServices() {
    return kServices;
}

LoadedDriver::~LoadedDriver() {
    // The unload routine is code inside the module, so it has to run before dlclose unmaps it.
    if (object.driverUnload != nullptr) {
        object.driverUnload(&object);
    }
    if (module != nullptr) {
        dlclose(module);
    }
}

DeviceObject* DeviceNode::Top() const {
    DeviceObject* top = &pdo->object;
    while (top->attachedDevice != nullptr) {
        top = top->attachedDevice;
    }
    return top;
}

DeviceObjectRecord* DeviceStack::Impl::RecordOf(DeviceObject* device) {
    auto it = deviceObjects.find(device);
    return it == deviceObjects.end() ? nullptr : it->second.get();
}

DeviceNode* DeviceStack::Impl::NodeOf(DeviceObject* device) {
    DeviceObjectRecord* record = RecordOf(device);
    return record == nullptr ? nullptr : record->node;
}

DeviceNode* DeviceStack::Impl::NodeAt(const std::string& location) {
    for (const auto& node : nodes) {
        if (!node->removed && node->usb->Location() == location) {
            return node.get();
        }
    }
    return nullptr;
}

void DeviceStack::Impl::ServiceBackends(std::uint32_t waitMs) {
    // A completion that waits in turn must not re-enter the backends it came from.
    if (servicing > 0) {
        return;
    }
    ++servicing;
    // Iterates over a copy, because a callback that adds a backend would grow the vector and
    // invalidate the loop's iterators.
    const auto current = backends;
    for (usb::UsbHostBackend* backend : current) {
        backend->Service(waitMs);
    }
    --servicing;
}

void DeviceStack::Impl::ServiceForWait() {
    if (servicing > 0) {
        return;
    }
    constexpr std::uint64_t kHardwareServiceMicros = 1000;
    const std::uint64_t now = platform::MicroTime();
    // With the last hardware service at 5000, a round at 5400 services only backends that do not
    // wait in Service; at 6000 all of them get a turn.
    const bool hardwareToo = now - lastHardwareServiceMicros >= kHardwareServiceMicros;
    if (hardwareToo) {
        lastHardwareServiceMicros = now;
    }
    ++servicing;
    const auto current = backends;
    for (usb::UsbHostBackend* backend : current) {
        if (hardwareToo || !backend->WaitsInService()) {
            backend->Service(0);
        }
    }
    --servicing;
}

// Sleeps until the earliest due time of any backend, but not past until. If none can name a time,
// it blocks in the first backend that waits on hardware, or else naps for at most a millisecond.
// The caller must pass now below until, or the subtraction wraps round.
void DeviceStack::Impl::AwaitBackends(std::uint64_t now, std::uint64_t until) {
    std::optional<std::uint64_t> due;
    for (const usb::UsbHostBackend* backend : backends) {
        if (const auto next = backend->NextDueMicros(); next && (!due || *next < *due)) {
            due = next;
        }
    }
    if (due) {
        platform::SleepUntilMicros(std::min(*due, until));
        return;
    }
    // Nothing foreseeable: a backend on real hardware blocks until its bus reports something.
    // The slice stays short so that hotplug and other backends are looked at now and then.
    constexpr std::uint64_t kBlockingSliceMicros = 100'000;
    const std::uint64_t slice = std::min(until - now, kBlockingSliceMicros);
    if (servicing == 0) {
        for (usb::UsbHostBackend* backend : backends) {
            if (backend->WaitsInService()) {
                ++servicing;
                // Rounds up to whole milliseconds: 250 microseconds become 1, not 0, which would
                // return at once and make the waiter spin.
                backend->Service(static_cast<std::uint32_t>((slice + 999) / 1000));
                --servicing;
                lastHardwareServiceMicros = platform::MicroTime();
                return;
            }
        }
    }
    platform::SleepUntilMicros(now + std::min<std::uint64_t>(slice, 1000));
}

bool DeviceStack::Impl::WaitForIrp(Irp* irp, std::uint32_t waitMs) {
    return WaitUntil([irp] { return irp->completed.load(); }, waitMs);
}

NTSTATUS DeviceStack::Impl::SendPnp(DeviceNode& node, std::uint8_t minor) {
    DeviceObject* top = node.Top();
    Irp* irp = AllocateIrp(top->stackSize);
    IoStackLocation* location = NextStackLocation(irp);
    location->major = IrpMajor::Pnp;
    location->minor = minor;
    CallDriver(top, irp);
    WaitForIrp(irp, kWaitForever);
    // Read from the request and not from CallDriver's return value, since a driver may finish the
    // request later. It must be read before FreeIrp destroys the request.
    const NTSTATUS status = irp->ioStatus.status;
    FreeIrp(irp);
    return status;
}

void DeviceStack::Impl::OnArrival(std::shared_ptr<usb::UsbDevice> device) {
    auto node = std::make_shared<DeviceNode>();
    node->usb = std::move(device);
    DeviceObject* pdo = nullptr;
    CreateDevice(&busDriver, 0, FILE_DEVICE_USB, 0, false, &pdo);
    node->pdo = RecordOf(pdo);
    // Must come before addDevice: attaching a layer, registering an interface and writing a
    // parameter all find the node through this object.
    node->pdo->node = node.get();
    pdo->flags &= ~DO_DEVICE_INITIALIZING;
    nodes.push_back(node);

    for (const auto& driver : drivers) {
        // The first match in load order wins. A device that matches none keeps its node and is
        // still listed by Devices, without a driver.
        if (driver->package.Matches(node->usb->HardwareId())) {
            node->driver = driver.get();
            break;
        }
    }
    if (node->driver == nullptr || node->driver->object.addDevice == nullptr) {
        return;
    }
    if (!NT_SUCCESS(node->driver->object.addDevice(&node->driver->object, pdo))) {
        // Without a driver the node gets no further Plug and Play requests. A failed start, in
        // contrast, keeps the driver, so StartDevice can try again.
        node->driver = nullptr;
        return;
    }
    node->startStatus = SendPnp(*node, IRP_MN_START_DEVICE);
    node->started = NT_SUCCESS(node->startStatus);
}

void DeviceStack::Impl::OnRemoval(const std::shared_ptr<usb::UsbDevice>& device) {
    for (const auto& node : nodes) {
        if (node->usb == device && !node->removed) {
            node->surpriseRemoved = true;
            if (node->driver != nullptr) {
                SendPnp(*node, IRP_MN_SURPRISE_REMOVAL);
            }
            node->started = false;
            // While a handle is open the node and its objects stay, because the handle still leads
            // into them. FinishRemoval erases the node from the vector being walked, hence the
            // return right after it.
            if (node->openHandles == 0) {
                FinishRemoval(*node);
            }
            return;
        }
    }
}

void DeviceStack::Impl::FinishRemoval(DeviceNode& node) {
    if (node.removed) {
        return;
    }
    // Set before the request goes out, since SendPnp waits and a second call made meanwhile must
    // stop at the check above.
    node.removed = true;
    if (node.driver != nullptr) {
        SendPnp(node, IRP_MN_REMOVE_DEVICE);
    }
    node.interfaces.clear();
    if (node.pdo != nullptr) {
        DeviceObject* pdo = &node.pdo->object;
        // The node lets go of the object before DeleteDevice frees its record, so no dangling
        // pointer is left behind. This has to follow the remove request, which reaches the driver
        // through Top and so through pdo.
        node.pdo = nullptr;
        DeleteDevice(pdo);
    }
    // Comes last because it may drop the final reference and destroy the node. The comparison uses
    // only its address.
    std::erase_if(nodes,
                  [&node](const std::shared_ptr<DeviceNode>& n) { return n.get() == &node; });
}

DeviceStack::DeviceStack() : m_impl(std::make_unique<Impl>()) {
    assert(g_active == nullptr && "one device stack per process");
    g_active = m_impl.get();
    InitialiseUsbBusDriver(m_impl->busDriver);
    // Servicing without a wait lets devices that were just plugged in or pulled out be handled
    // before interfaces are listed.
    platform::SetEnumerationHook([impl = m_impl.get()] { impl->ServiceBackends(0); });
}

DeviceStack::~DeviceStack() {
    // The hook holds a bare pointer to Impl, so it goes before anything is torn down.
    platform::SetEnumerationHook(nullptr);
    // Every device goes as if unplugged, then the drivers unload.
    const auto nodes = m_impl->nodes;
    // Walks a copy, since FinishRemoval erases from the original list; the copy also keeps each
    // node alive until the end. Open handles do not delay removal here.
    for (const auto& node : nodes) {
        if (!node->removed) {
            if (node->driver != nullptr && !node->surpriseRemoved) {
                m_impl->SendPnp(*node, IRP_MN_SURPRISE_REMOVAL);
            }
            node->surpriseRemoved = true;
            m_impl->FinishRemoval(*node);
        }
    }
    // Unload routines may still call the service table, so g_active is cleared only afterwards.
    m_impl->drivers.clear();
    g_active = nullptr;
}

bool DeviceStack::LoadDriver(const std::filesystem::path& installationFile, std::string& whyNot) {
    auto package = ReadDriverPackage(installationFile, whyNot);
    if (!package) {
        return false;
    }
    auto driver = std::make_unique<LoadedDriver>();
    driver->package = std::move(*package);
    // RTLD_NOW makes a missing symbol fail here with a message rather than at some later call, and
    // RTLD_LOCAL keeps one module's symbols from resolving those of another.
    driver->module = dlopen(driver->package.module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (driver->module == nullptr) {
        const char* error = dlerror();
        whyNot = "cannot load " + driver->package.module.string() + ": " + (error ? error : "");
        return false;
    }
    auto entry = reinterpret_cast<DriverEntryPoint>(dlsym(driver->module, kDriverEntrySymbol));
    if (entry == nullptr) {
        whyNot = driver->package.module.string() + " has no driver entry";
        return false;
    }
    driver->object.services = &kServices;
    const std::string registryPath = "services/" + driver->package.serviceName;
    const NTSTATUS status = entry(&driver->object, &kServices, registryPath.c_str());
    if (!NT_SUCCESS(status)) {
        whyNot = "driver entry of " + driver->package.serviceName + " failed";
        // A driver whose entry failed never finished setting up, so its unload routine is skipped;
        // the destructor still closes the module.
        driver->object.driverUnload = nullptr;
        return false;
    }
    m_impl->drivers.push_back(std::move(driver));
    return true;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> DeviceStack::BoundUsbIds() const {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ids;
    for (const auto& driver : m_impl->drivers) {
        const auto more = driver->package.UsbIds();
        ids.insert(ids.end(), more.begin(), more.end());
    }
    return ids;
}

void DeviceStack::AddBackend(usb::UsbHostBackend& backend) {
    // Listed before Start, so that if devices arrive during that call, the waits in their start
    // requests already service this backend.
    m_impl->backends.push_back(&backend);
    Impl* impl = m_impl.get();
    backend.Start([impl](std::shared_ptr<usb::UsbDevice> d) { impl->OnArrival(std::move(d)); },
                  [impl](const std::shared_ptr<usb::UsbDevice>& d) { impl->OnRemoval(d); });
}

void DeviceStack::Service(std::uint32_t waitMs) {
    m_impl->ServiceBackends(waitMs);
}

std::vector<DeviceNodeInfo> DeviceStack::Devices() const {
    std::vector<DeviceNodeInfo> out;
    for (const auto& node : m_impl->nodes) {
        if (node->removed) {
            continue;
        }
        out.push_back({node->usb->Location(), node->usb->HardwareId(), node->driver != nullptr,
                       node->started, node->startStatus, node->parameters, node->usb->LastError()});
    }
    return out;
}

NTSTATUS DeviceStack::StopDevice(const std::string& location) {
    DeviceNode* node = m_impl->NodeAt(location);
    if (node == nullptr || node->driver == nullptr) {
        return STATUS_NO_SUCH_DEVICE;
    }
    // The driver may refuse to stop. It is then told that the stop is off, so it can leave the
    // pending state, and the caller gets the refusal.
    const NTSTATUS query = m_impl->SendPnp(*node, IRP_MN_QUERY_STOP_DEVICE);
    if (!NT_SUCCESS(query)) {
        m_impl->SendPnp(*node, IRP_MN_CANCEL_STOP_DEVICE);
        return query;
    }
    const NTSTATUS status = m_impl->SendPnp(*node, IRP_MN_STOP_DEVICE);
    node->started = false;
    return status;
}

NTSTATUS DeviceStack::StartDevice(const std::string& location) {
    DeviceNode* node = m_impl->NodeAt(location);
    if (node == nullptr || node->driver == nullptr) {
        return STATUS_NO_SUCH_DEVICE;
    }
    // The status is stored as well as returned, so Devices reports the outcome of the latest start
    // attempt.
    node->startStatus = m_impl->SendPnp(*node, IRP_MN_START_DEVICE);
    node->started = NT_SUCCESS(node->startStatus);
    return node->startStatus;
}

const KernelServices& DeviceStack::Services() const {
    return kServices;
}

}  // namespace stack
