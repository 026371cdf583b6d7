// SPDX-License-Identifier: MIT
// The bus driver below every USB function driver: it carries URBs to the host backend's
// device and answers Plug and Play and power for the physical device object.
#include <algorithm>
#include <cstring>

#include "DeviceStackInternals.h"

namespace stack {

using namespace kernel;

namespace {

// Finishes a request in one step for the dispatch routines below. The return value comes from the
// parameter and not from irp, because completion may hand the request back to an owner that frees
// it.
NTSTATUS Complete(Irp* irp, NTSTATUS status, std::uintptr_t information = 0) {
    irp->ioStatus.status = status;
    irp->ioStatus.information = information;
    StackServices().completeRequest(irp);
    return status;
}

// Error, and any value outside the enum, falls out of the switch to the "not responding" result.
UsbdStatus UsbdStatusOf(usb::TransferStatus status) {
    switch (status) {
        case usb::TransferStatus::Completed:
            return USBD_STATUS_SUCCESS;
        case usb::TransferStatus::Stalled:
            return USBD_STATUS_STALL_PID;
        case usb::TransferStatus::Cancelled:
            return USBD_STATUS_CANCELED;
        case usb::TransferStatus::NoDevice:
            return USBD_STATUS_DEVICE_GONE;
        case usb::TransferStatus::Error:
            break;
    }
    return USBD_STATUS_DEV_NOT_RESPONDING;
}

// A stall has no code of its own here and becomes STATUS_UNSUCCESSFUL, so a driver that must tell
// a stall from other errors has to read the URB's status, where UsbdStatusOf keeps it apart.
NTSTATUS NtStatusOf(usb::TransferStatus status) {
    switch (status) {
        case usb::TransferStatus::Completed:
            return STATUS_SUCCESS;
        case usb::TransferStatus::Cancelled:
            return STATUS_CANCELLED;
        case usb::TransferStatus::NoDevice:
            return STATUS_DEVICE_NOT_CONNECTED;
        case usb::TransferStatus::Stalled:
        case usb::TransferStatus::Error:
            break;
    }
    return STATUS_UNSUCCESSFUL;
}

// FindInterface refuses anything shorter, which is also what lets SelectConfiguration read byte 5
// without a check of its own.
constexpr std::size_t kConfigurationHeaderLength = 9;

// The interface descriptor and its endpoints inside the received bytes of a configuration
// descriptor.
bool FindInterface(const std::uint8_t* configuration, std::size_t received, std::uint8_t number,
                   std::uint8_t alternate, std::vector<const std::uint8_t*>& endpoints) {
    if (received < kConfigurationHeaderLength) {
        return false;
    }
    // The total length is little-endian in bytes 2 and 3. If they say 32 but only 25 bytes were
    // received, the walk ends at 25.
    const std::size_t total =
        std::min<std::size_t>(configuration[2] | configuration[3] << 8, received);
    // inside follows the latest interface descriptor and drops back to false at the next one that
    // doesn't match, so endpoints of other interfaces or alternate settings are not collected.
    // found stays true once set, so a matching interface without endpoints still counts as found.
    bool inside = false;
    bool found = false;
    for (std::size_t at = 0; at + 2 <= total;) {
        const std::uint8_t length = configuration[at];
        const std::uint8_t type = configuration[at + 1];
        // A length of 0 would keep the walk on the same spot forever, and one that runs past the
        // end would expose bytes that never arrived. Either ends the walk, and what was gathered
        // before it stands.
        if (length < 2 || at + length > total) {
            break;
        }
        if (type == usb::kDescriptorInterface && length >= 9) {
            inside = configuration[at + 2] == number && configuration[at + 3] == alternate;
            found = found || inside;
        } else if (type == usb::kDescriptorEndpoint && length >= 7 && inside) {
            // Points into the caller's descriptor, so the list is usable only as long as that
            // buffer is.
            endpoints.push_back(configuration + at);
        }
        at += length;
    }
    return found;
}

// Sets the device's configuration, then gives each endpoint of the wanted interface a pipe handle.
// Handles come from a counter shared by the whole stack, so one from an earlier selection no
// longer matches a binding and BulkTransfer rejects it.
NTSTATUS SelectConfiguration(DeviceNode& node, Urb& urb) {
    DeviceStack::Impl& stack = *ActiveStack();
    if (urb.configurationDescriptor == nullptr) {
        // When unconfiguring, the handles go first and stay gone even if the device then reports a
        // failure.
        node.pipes.clear();
        const auto status = node.usb->SetConfiguration(0);
        urb.status = UsbdStatusOf(status);
        return NtStatusOf(status);
    }
    std::vector<const std::uint8_t*> endpoints;
    if (!FindInterface(urb.configurationDescriptor, urb.configurationDescriptorLength,
                       urb.interface.interfaceNumber, urb.interface.alternateSetting, endpoints)) {
        urb.status = USBD_STATUS_INVALID_PARAMETER;
        return STATUS_INVALID_PARAMETER;
    }
    // Byte 5 is the value by which the device knows this configuration. On failure the function
    // returns before touching node.pipes, leaving the earlier bindings in place.
    const auto status = node.usb->SetConfiguration(urb.configurationDescriptor[5]);
    urb.status = UsbdStatusOf(status);
    if (status != usb::TransferStatus::Completed) {
        return NtStatusOf(status);
    }
    node.pipes.clear();
    // The URB has room for 16 pipes; further endpoints get no handle.
    const std::size_t count = std::min(endpoints.size(), kMaxPipesPerInterface);
    urb.interface.numberOfPipes = static_cast<std::uint8_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = endpoints[i];
        UsbPipeInformation& pipe = urb.interface.pipes[i];
        pipe.endpointAddress = e[2];
        // The low two bits of the attributes are the transfer type, numbered as in UsbPipeType: 2
        // is Bulk, 3 is Interrupt.
        pipe.pipeType = static_cast<UsbPipeType>(e[3] & 0x03);
        pipe.maximumPacketSize = static_cast<std::uint16_t>(e[4] | e[5] << 8);
        pipe.maximumTransferSize = urb.interface.maximumTransferSize;
        pipe.pipeHandle = stack.nextPipeHandle++;
        node.pipes.push_back({pipe.pipeHandle, pipe.endpointAddress});
    }
    return STATUS_SUCCESS;
}

// Asks the device to cancel the transfer recorded for this request. It doesn't complete the
// request itself; that is left to the transfer's onComplete. A request with no entry in inFlight
// is ignored.
void CancelTransfer(DeviceObject* device, Irp* irp) {
    DeviceNode* node = ActiveStack()->NodeOf(device);
    if (node == nullptr) {
        return;
    }
    auto it = node->inFlight.find(irp);
    if (it != node->inFlight.end()) {
        node->usb->CancelBulk(it->second);
    }
}

// Once the transfer is submitted the answer is STATUS_PENDING, even if it finished during the
// call; the real outcome travels in the request and the URB.
NTSTATUS BulkTransfer(DeviceObject* device, DeviceNode& node, Irp* irp, Urb& urb) {
    auto pipe = std::find_if(node.pipes.begin(), node.pipes.end(),
                             [&urb](const PipeBinding& p) { return p.handle == urb.pipeHandle; });
    if (pipe == node.pipes.end()) {
        urb.status = USBD_STATUS_INVALID_PARAMETER;
        return Complete(irp, STATUS_INVALID_PARAMETER);
    }
    if (irp->cancel.load()) {
        urb.status = USBD_STATUS_CANCELED;
        return Complete(irp, STATUS_CANCELLED);
    }
    auto transfer = std::make_shared<usb::BulkTransfer>();
    transfer->endpoint = pipe->endpoint;
    transfer->buffer = urb.transferBuffer;
    transfer->length = urb.transferBufferLength;
    transfer->shortTransferOk = (urb.transferFlags & USBD_SHORT_TRANSFER_OK) != 0;
    // The node outlives its requests: removal waits for them.
    DeviceNode* nodePtr = &node;
    Urb* urbPtr = &urb;
    // Shared with the callback, which may run inside SubmitBulk or long after this function has
    // returned, so it can't live on the stack.
    struct SubmitState {
        bool submitting = true;
        bool completedInline = false;
    };
    auto state = std::make_shared<SubmitState>();
    transfer->onComplete = [nodePtr, irp, urbPtr, state](usb::TransferStatus status,
                                                         std::size_t transferred) {
        // The entry goes before Complete, since a completion routine may free the request or
        // submit it again, and a late erase would then hit the new transfer's entry.
        nodePtr->inFlight.erase(irp);
        urbPtr->status = UsbdStatusOf(status);
        urbPtr->transferBufferLength = static_cast<std::uint32_t>(transferred);
        if (state->submitting) {
            state->completedInline = true;
        }
        Complete(irp, NtStatusOf(status));
    };
    // Both must be set before SubmitBulk, because the transfer may complete within that call and
    // the request can't be touched afterwards.
    MarkIrpPending(irp);
    irp->cancelRoutine.store(CancelTransfer);
    const std::uint64_t id = node.usb->SubmitBulk(transfer);
    state->submitting = false;
    // After an inline completion the request may be gone, and an entry added now would have no
    // callback left to erase it.
    if (!state->completedInline) {
        node.inFlight[irp] = id;
        // Cancelled while we were submitting: pass it on now.
        if (irp->cancel.load() && irp->cancelRoutine.exchange(nullptr) != nullptr) {
            CancelTransfer(device, irp);
        }
    }
    return STATUS_PENDING;
}

// Runs the control transfer to its end before returning; the caller completes the request.
// Recipient 0 stands for the device itself.
NTSTATUS VendorRequest(DeviceNode& node, Urb& urb) {
    usb::SetupPacket setup;
    const bool in = (urb.transferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
    std::uint8_t recipient = 0;
    if (urb.function == UrbFunction::VendorInterface) {
        recipient = 1;
    } else if (urb.function == UrbFunction::VendorEndpoint) {
        recipient = usb::kRecipientEndpoint;
    }
    // A vendor request that reads from an interface gives 0x80 | 0x40 | 0x01 = 0xC1, plus any
    // reserved bits the driver asked for.
    setup.requestType =
        static_cast<std::uint8_t>((in ? usb::kRequestTypeIn : 0) | usb::kRequestTypeVendor |
                                  recipient | urb.requestTypeReservedBits);
    setup.request = urb.request;
    setup.value = urb.value;
    setup.index = urb.index;
    setup.length = static_cast<std::uint16_t>(urb.transferBufferLength);
    std::size_t transferred = 0;
    const auto status = node.usb->ControlTransfer(setup, urb.transferBuffer, transferred);
    urb.status = UsbdStatusOf(status);
    urb.transferBufferLength = static_cast<std::uint32_t>(transferred);
    return NtStatusOf(status);
}

// Each path completes the request once: BulkTransfer does so itself, while the other helpers only
// return a status that is passed to Complete here.
NTSTATUS DispatchInternalControl(DeviceObject* device, Irp* irp) {
    DeviceNode* node = ActiveStack()->NodeOf(device);
    IoStackLocation* location = CurrentStackLocation(irp);
    // A port reset carries no URB, so it is handled before argument1 is read as one.
    if (location->ioControlCode == IOCTL_INTERNAL_USB_RESET_PORT) {
        if (node == nullptr || node->surpriseRemoved) {
            return Complete(irp, STATUS_DEVICE_NOT_CONNECTED);
        }
        return Complete(irp, NtStatusOf(node->usb->ResetPort()));
    }
    auto* urb = static_cast<Urb*>(location->argument1);
    if (location->ioControlCode != IOCTL_INTERNAL_USB_SUBMIT_URB || urb == nullptr) {
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
    if (node == nullptr || node->surpriseRemoved) {
        urb->status = USBD_STATUS_DEVICE_GONE;
        return Complete(irp, STATUS_DEVICE_NOT_CONNECTED);
    }
    switch (urb->function) {
        case UrbFunction::GetDescriptorFromDevice: {
            std::size_t transferred = 0;
            const auto status = node->usb->GetDescriptor(urb->descriptorType, urb->descriptorIndex,
                                                         urb->transferBuffer,
                                                         urb->transferBufferLength, transferred);
            urb->status = UsbdStatusOf(status);
            // The device may report more than was asked for; with 9 bytes asked and 32 reported,
            // the driver sees 9.
            urb->transferBufferLength = static_cast<std::uint32_t>(
                std::min<std::size_t>(transferred, urb->transferBufferLength));
            return Complete(irp, NtStatusOf(status));
        }
        case UrbFunction::SelectConfiguration:
            return Complete(irp, SelectConfiguration(*node, *urb));
        case UrbFunction::BulkOrInterruptTransfer:
            return BulkTransfer(device, *node, irp, *urb);
        case UrbFunction::VendorDevice:
        case UrbFunction::VendorInterface:
        case UrbFunction::VendorEndpoint:
            return Complete(irp, VendorRequest(*node, *urb));
    }
    // The function code comes from the driver, so a value outside the enum's list can get here.
    urb->status = USBD_STATUS_INVALID_PARAMETER;
    return Complete(irp, STATUS_NOT_SUPPORTED);
}

NTSTATUS DispatchPnp(DeviceObject*, Irp* irp) {
    // The physical device has nothing to start or stop of its own.
    return Complete(irp, STATUS_SUCCESS);
}

NTSTATUS DispatchPower(DeviceObject*, Irp* irp) {
    return Complete(irp, STATUS_SUCCESS);
}

NTSTATUS DispatchUnsupported(DeviceObject*, Irp* irp) {
    return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
}

// Hands back the status and information the request arrived with, so whatever a driver above has
// already put there survives. Both are passed explicitly because Complete would otherwise zero the
// information.
NTSTATUS DispatchSystemControl(DeviceObject*, Irp* irp) {
    return Complete(irp, irp->ioStatus.status, irp->ioStatus.information);
}

}  // namespace

void InitialiseUsbBusDriver(DriverObject& busDriver) {
    // Must come first, as it overwrites every slot; the assignments after it then replace those
    // the bus driver handles.
    busDriver.majorFunction.fill(DispatchUnsupported);
    busDriver.majorFunction[static_cast<std::size_t>(IrpMajor::InternalDeviceControl)] =
        DispatchInternalControl;
    busDriver.majorFunction[static_cast<std::size_t>(IrpMajor::Pnp)] = DispatchPnp;
    busDriver.majorFunction[static_cast<std::size_t>(IrpMajor::Power)] = DispatchPower;
    busDriver.majorFunction[static_cast<std::size_t>(IrpMajor::SystemControl)] =
        DispatchSystemControl;
    busDriver.services = &StackServices();
}

}  // namespace stack
