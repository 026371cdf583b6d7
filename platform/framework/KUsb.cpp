// SPDX-License-Identifier: MIT
#include "KUsb.h"

#include <algorithm>
#include <new>

#include "KPnpDevice.h"

namespace framework {

using namespace kernel;

namespace {

// Drives the USB device below a driver by filling in URBs and sending them down the stack inside
// request packets. Interfaces and pipes register themselves with the lower device first;
// activation then reads descriptors, selects the configuration and stores a handle in each pipe
// whose endpoint the bus reports. A bulk transfer can be built only once its pipe has such a
// handle, and deactivation or release clears it again. URBs come from pool memory and go back
// through FreeUrb, while buffers, pipes and interfaces stay the property of whoever passed them
// in.
constexpr std::uint8_t kDescriptorDevice = 1;
constexpr std::uint8_t kDescriptorConfiguration = 2;
constexpr std::uint8_t kDescriptorInterface = 4;
constexpr std::uint8_t kDescriptorEndpoint = 5;
constexpr std::uint32_t kConfigurationHeaderLength = 9;

// Returning STATUS_MORE_PROCESSING_REQUIRED stops completion here, so the packet stays with the
// waiting submitter, which still has to read its status and free it.
NTSTATUS SignalDone(DeviceObject*, Irp*, void* context) {
    auto* pair = static_cast<std::pair<const KernelServices*, EventHandle>*>(context);
    pair->first->setEvent(pair->second);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Pool memory is raw, so placement new runs the constructor to give the fields their defaults;
// FreeUrb is the matching half.
Urb* NewUrb(const KernelServices& k) {
    void* memory = k.allocatePool(sizeof(Urb));
    return memory == nullptr ? nullptr : new (memory) Urb();
}

// The endpoint addresses of one interface setting inside a configuration descriptor.
bool InterfaceEndpoints(const std::vector<std::uint8_t>& configuration, std::uint8_t number,
                        std::uint8_t alternate, std::vector<std::uint8_t>& endpoints) {
    // Descriptors lie back to back, each starting with its length and type. With a 9-byte header,
    // a 9-byte interface and a 7-byte endpoint, the walk visits offsets 0, 9 and 18 and ends at
    // 25.
    bool inside = false;
    bool found = false;
    for (std::size_t at = 0; at + 2 <= configuration.size();) {
        const std::uint8_t length = configuration[at];
        // A length below 2 could stall the walk, and one running past the end would read outside
        // the vector; either ends the search with what was found so far.
        if (length < 2 || at + length > configuration.size()) {
            break;
        }
        const std::uint8_t type = configuration[at + 1];
        if (type == kDescriptorInterface && length >= 9) {
            // Each interface descriptor switches collection on or off, so endpoints belonging to
            // another interface or alternate setting are skipped.
            inside = configuration[at + 2] == number && configuration[at + 3] == alternate;
            found = found || inside;
        } else if (type == kDescriptorEndpoint && length >= 7 && inside) {
            endpoints.push_back(configuration[at + 2]);
        }
        at += length;
    }
    return found;
}

}  // namespace

KUsbLowerDevice::~KUsbLowerDevice() = default;

// The next lower device is copied from the owner now, so the owner must already be attached to its
// stack.
void KUsbLowerDevice::Initialize(KPnpDevice* owner, DeviceObject* physicalDevice) {
    m_owner = owner;
    m_physicalDevice = physicalDevice;
    m_nextLower = owner->NextLowerDevice();
}

const KernelServices& KUsbLowerDevice::K() const {
    return m_owner->K();
}

NTSTATUS KUsbLowerDevice::SubmitUrb(Irp* irp, Urb* urb, CompletionRoutine routine, void* context) {
    // The location is wiped before it is filled, and the completion routine goes in last because
    // the wipe would erase it. The packet needs a free location below the current one.
    IoStackLocation* next = NextStackLocation(irp);
    *next = IoStackLocation{};
    next->major = IrpMajor::InternalDeviceControl;
    next->ioControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->argument1 = urb;
    SetCompletionRoutine(irp, routine, context);
    return K().callDriver(m_nextLower, irp);
}

NTSTATUS KUsbLowerDevice::SubmitUrb(Urb* urb) {
    Irp* irp = K().allocateIrp(m_nextLower->stackSize);
    if (irp == nullptr) {
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    // This pair lives on the stack and SignalDone uses it, so the wait has no timeout: returning
    // early would leave the routine with a dangling pointer.
    std::pair<const KernelServices*, EventHandle> done{&K(), K().createEvent()};
    SubmitUrb(irp, urb, SignalDone, &done);
    K().waitForEvent(done.second, kWaitForever);
    K().destroyEvent(done.second);
    // The final result is in the packet, since the call down may merely have returned
    // STATUS_PENDING. It must be read before the packet is freed.
    const NTSTATUS status = irp->ioStatus.status;
    K().freeIrp(irp);
    return status;
}

NTSTATUS KUsbLowerDevice::ResetPort() {
    Irp* irp = K().allocateIrp(m_nextLower->stackSize);
    if (irp == nullptr) {
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    IoStackLocation* next = NextStackLocation(irp);
    *next = IoStackLocation{};
    next->major = IrpMajor::InternalDeviceControl;
    next->ioControlCode = IOCTL_INTERNAL_USB_RESET_PORT;
    std::pair<const KernelServices*, EventHandle> done{&K(), K().createEvent()};
    SetCompletionRoutine(irp, SignalDone, &done);
    K().callDriver(m_nextLower, irp);
    K().waitForEvent(done.second, kWaitForever);
    K().destroyEvent(done.second);
    const NTSTATUS status = irp->ioStatus.status;
    K().freeIrp(irp);
    return status;
}

void KUsbLowerDevice::FreeUrb(Urb* urb) {
    if (urb != nullptr) {
        urb->~Urb();
        K().freePool(urb);
    }
}

// One URB is reused for every step, so each exit after its allocation has to free it. Pipe handles
// are touched only after the select request succeeds.
ActivateResult KUsbLowerDevice::ActivateConfiguration(std::uint8_t configurationValue,
                                                      std::uint32_t descriptorBufferSize) {
    if (m_interface == nullptr || !m_interface->IsInitialised()) {
        return ActivateResult::InterfaceNotInitialised;
    }
    Urb* urb = NewUrb(K());
    if (urb == nullptr) {
        return ActivateResult::DescriptorUnreadable;
    }
    // How many configurations the device has, then each one until the value matches.
    std::vector<std::uint8_t> device(18, 0);
    urb->function = UrbFunction::GetDescriptorFromDevice;
    urb->descriptorType = kDescriptorDevice;
    urb->transferBuffer = device.data();
    urb->transferBufferLength = static_cast<std::uint32_t>(device.size());
    // The bus writes the count it transferred back into transferBufferLength; all 18 bytes are
    // needed because the configuration count is the last one.
    if (!NT_SUCCESS(SubmitUrb(urb)) || urb->transferBufferLength < 18) {
        FreeUrb(urb);
        return ActivateResult::DescriptorUnreadable;
    }
    const std::uint8_t configurations = device[17];
    std::vector<std::uint8_t> configuration;
    for (std::uint8_t index = 0; index < configurations && configuration.empty(); ++index) {
        std::vector<std::uint8_t> buffer(descriptorBufferSize, 0);
        *urb = Urb{};
        urb->function = UrbFunction::GetDescriptorFromDevice;
        urb->descriptorType = kDescriptorConfiguration;
        urb->descriptorIndex = index;
        urb->transferBuffer = buffer.data();
        urb->transferBufferLength = descriptorBufferSize;
        // One unreadable configuration ends the whole search, even if a later index might have
        // matched.
        if (!NT_SUCCESS(SubmitUrb(urb)) || urb->transferBufferLength < kConfigurationHeaderLength) {
            FreeUrb(urb);
            return ActivateResult::DescriptorUnreadable;
        }
        // The device's total length counts only as far as its bytes arrived.
        const std::size_t received =
            std::min<std::size_t>(urb->transferBufferLength, buffer.size());
        // The total length is little-endian in bytes 2 and 3. If the device claims 300 bytes but
        // 64 arrived, 64 is used.
        const std::size_t total = std::min<std::size_t>(buffer[2] | buffer[3] << 8, received);
        if (total >= kConfigurationHeaderLength && buffer[5] == configurationValue) {
            configuration.assign(buffer.begin(), buffer.begin() + static_cast<long>(total));
        }
    }
    if (configuration.empty()) {
        FreeUrb(urb);
        return ActivateResult::ConfigurationNotFound;
    }
    std::vector<std::uint8_t> endpoints;
    if (!InterfaceEndpoints(configuration, m_interface->InterfaceNumber(),
                            m_interface->AlternateSetting(), endpoints)) {
        FreeUrb(urb);
        return ActivateResult::InterfaceNotFound;
    }
    *urb = Urb{};
    urb->function = UrbFunction::SelectConfiguration;
    urb->configurationDescriptor = configuration.data();
    urb->configurationDescriptorLength = static_cast<std::uint32_t>(configuration.size());
    urb->interface.interfaceNumber = m_interface->InterfaceNumber();
    urb->interface.alternateSetting = m_interface->AlternateSetting();
    for (const KUsbPipe* pipe : m_pipes) {
        // One limit covers the whole interface, so the largest wins: pipes asking for 4096 and
        // 65536 give 65536.
        urb->interface.maximumTransferSize =
            std::max(urb->interface.maximumTransferSize, pipe->MaximumTransferSize());
    }
    if (!NT_SUCCESS(SubmitUrb(urb))) {
        FreeUrb(urb);
        return ActivateResult::SelectFailed;
    }
    bool everyEndpointMatched = true;
    for (KUsbPipe* pipe : m_pipes) {
        // Handles from an earlier selection are dropped first, so a pipe whose endpoint is not
        // reported below ends up unbound.
        pipe->m_handle = 0;
    }
    for (std::uint8_t i = 0; i < urb->interface.numberOfPipes; ++i) {
        const UsbPipeInformation& info = urb->interface.pipes[i];
        auto pipe = std::find_if(m_pipes.begin(), m_pipes.end(), [&info](const KUsbPipe* p) {
            return p->EndpointAddress() == info.endpointAddress;
        });
        if (pipe == m_pipes.end()) {
            // With endpoints 0x81 and 0x02 but a pipe only for 0x81, that pipe is bound and the
            // result is SuccessNotAllPipesConfigured.
            everyEndpointMatched = false;
        } else {
            (*pipe)->m_handle = info.pipeHandle;
        }
    }
    FreeUrb(urb);
    m_configuration = std::move(configuration);
    return everyEndpointMatched ? ActivateResult::Success
                                : ActivateResult::SuccessNotAllPipesConfigured;
}

// Pipes are unbound before anything can fail, so no new bulk transfer can be built even when the
// request cannot be allocated or is refused.
NTSTATUS KUsbLowerDevice::DeActivateConfiguration() {
    for (KUsbPipe* pipe : m_pipes) {
        pipe->m_handle = 0;
    }
    Urb* urb = NewUrb(K());
    if (urb == nullptr) {
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    urb->function = UrbFunction::SelectConfiguration;
    // A null descriptor in a select request asks the bus to leave the device unconfigured.
    urb->configurationDescriptor = nullptr;
    const NTSTATUS status = SubmitUrb(urb);
    FreeUrb(urb);
    return status;
}

// Purely local, unlike DeActivateConfiguration: nothing is sent to the device.
void KUsbLowerDevice::ReleaseResources() {
    m_configuration.clear();
    m_configuration.shrink_to_fit();
    for (KUsbPipe* pipe : m_pipes) {
        pipe->m_handle = 0;
    }
}

// The URB only points at the buffer, which must stay valid until the request completes. Null means
// there was no memory.
Urb* KUsbLowerDevice::BuildVendorRequest(std::uint8_t* buffer, std::uint32_t length,
                                         std::uint8_t requestTypeReservedBits, std::uint8_t request,
                                         std::uint16_t value, bool in, bool shortOk,
                                         std::uint16_t index) {
    Urb* urb = NewUrb(K());
    if (urb == nullptr) {
        return nullptr;
    }
    urb->function = UrbFunction::VendorEndpoint;
    urb->transferFlags =
        (in ? USBD_TRANSFER_DIRECTION_IN : 0u) | (shortOk ? USBD_SHORT_TRANSFER_OK : 0u);
    urb->transferBuffer = buffer;
    urb->transferBufferLength = length;
    urb->requestTypeReservedBits = requestTypeReservedBits;
    urb->request = request;
    urb->value = value;
    urb->index = index;
    return urb;
}

// The lower device keeps a pointer to this object and holds one interface at a time, so a later
// registration replaces the earlier one.
void KUsbInterface::Initialize(KUsbLowerDevice& lower, std::uint8_t interfaceNumber,
                               std::uint8_t configurationValue, std::uint8_t alternateSetting) {
    m_lower = &lower;
    m_interfaceNumber = interfaceNumber;
    m_configurationValue = configurationValue;
    m_alternateSetting = alternateSetting;
    lower.RegisterInterface(this);
}

// The pipe must stay at its address while registered, because activation writes the handle through
// the stored pointer.
void KUsbPipe::Initialize(KUsbLowerDevice& lower, std::uint8_t endpointAddress,
                          std::uint32_t maximumTransferSize) {
    m_lower = &lower;
    m_endpointAddress = endpointAddress;
    m_maximumTransferSize = maximumTransferSize;
    lower.RegisterPipe(this);
}

Urb* KUsbPipe::BuildBulkTransfer(std::uint8_t* buffer, std::uint32_t length, bool in,
                                 bool shortOk) {
    // Handles exist only between activation and the next unbinding, so a transfer must be built
    // after activation.
    if (m_lower == nullptr || !IsBound()) {
        return nullptr;
    }
    Urb* urb = NewUrb(m_lower->K());
    if (urb == nullptr) {
        return nullptr;
    }
    urb->function = UrbFunction::BulkOrInterruptTransfer;
    urb->pipeHandle = m_handle;
    urb->transferFlags =
        (in ? USBD_TRANSFER_DIRECTION_IN : 0u) | (shortOk ? USBD_SHORT_TRANSFER_OK : 0u);
    urb->transferBuffer = buffer;
    urb->transferBufferLength = length;
    return urb;
}

}  // namespace framework
