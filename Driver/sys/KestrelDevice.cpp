// SPDX-License-Identifier: MIT
#include "KestrelDevice.h"

#include <algorithm>
#include <new>
#include <string>

#include "KestrelInterface.h"

using namespace kernel;

namespace {

// Serves the requests of one USB device: reads and writes become bulk transfers that finish later,
// while control requests are submitted and completed before the handler returns. Read and Write
// share Transfer, which hands a pool record to OnTransferComplete; that routine frees both the
// transfer and the record and reports the byte count. The constructor ties the interface and the
// two pipes to the lower device, which the start, stop and remove handlers then activate,
// deactivate and release.
constexpr std::uint32_t kMaximumTransferSize = 4096;
constexpr std::size_t kVendorHeadBytes = 8;

}  // namespace

KestrelDevice::KestrelDevice(DeviceObject* self, DeviceObject* physicalDevice, std::uint32_t unit)
    : KPnpDevice(self, physicalDevice, &kKestrelInterfaceClass) {
    // A constructor cannot return a status, so a failed base leaves the pipes and the lower device
    // uninitialized and the failure stays readable in ConstructorStatus.
    if (!NT_SUCCESS(ConstructorStatus())) {
        return;
    }
    m_Unit = unit;
    // The interface and both pipes are built on m_Lower, so it is set up before them.
    m_Lower.Initialize(this, physicalDevice);
    m_Interface.Initialize(m_Lower, 0, 1, 0);
    m_BulkIn.Initialize(m_Lower, 0x81, kMaximumTransferSize);
    m_BulkOut.Initialize(m_Lower, 0x01, kMaximumTransferSize);
    SetLowerDevice(&m_Lower);
    SetPnpPolicy();
    SetPowerPolicy(false);
    K().writeDeviceParameter(physicalDevice, "Unit", std::to_string(m_Unit).c_str());
}

KestrelDevice::~KestrelDevice() = default;

NTSTATUS KestrelDevice::Create(Irp* irp) {
    return Complete(irp, STATUS_SUCCESS);
}

NTSTATUS KestrelDevice::Close(Irp* irp) {
    return Complete(irp, STATUS_SUCCESS);
}

NTSTATUS KestrelDevice::CleanUp(Irp* irp) {
    return Complete(irp, STATUS_SUCCESS);
}

NTSTATUS KestrelDevice::SystemControl(Irp* irp) {
    return PassThrough(irp);
}

NTSTATUS KestrelDevice::Read(Irp* irp) {
    return Transfer(irp, m_BulkIn, true);
}

NTSTATUS KestrelDevice::Write(Irp* irp) {
    return Transfer(irp, m_BulkOut, false);
}

NTSTATUS KestrelDevice::Transfer(Irp* irp, framework::KUsbPipe& pipe, bool in) {
    const std::uint32_t requested = CurrentStackLocation(irp)->length;
    if (requested == 0) {
        return Complete(irp, STATUS_SUCCESS, 0);
    }
    // A larger request is cut, not split: with a limit of 4096, asking for 10000 bytes moves at
    // most 4096, and the count set at completion tells the caller how far it got.
    const std::uint32_t length = std::min(requested, pipe.MaximumTransferSize());
    void* memory = K().allocatePool(sizeof(CompletionRecord));
    if (memory == nullptr) {
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    }
    // The record comes from the pool because the transfer outlives this call; it also gives the
    // static completion routine its device.
    auto* record = new (memory) CompletionRecord{nullptr, this};
    // Reads may come back short; writes must move everything they were given.
    record->urb = pipe.BuildBulkTransfer(irp->mdlAddress, length, in, in);
    if (record->urb == nullptr) {
        K().freePool(memory);
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    }
    // From here the completion routine owns the urb and the record and may run before this call
    // returns, so neither may be touched afterwards.
    m_Lower.SubmitUrb(irp, record->urb, OnTransferComplete, record);
    return STATUS_PENDING;
}

NTSTATUS KestrelDevice::OnTransferComplete(DeviceObject*, Irp* irp, void* context) {
    auto* record = static_cast<CompletionRecord*>(context);
    if (irp->pendingReturned) {
        MarkIrpPending(irp);
    }
    // The count is read before the urb is freed; a failed transfer reports 0 bytes.
    const std::uintptr_t count =
        NT_SUCCESS(irp->ioStatus.status) ? record->urb->transferBufferLength : 0;
    // Copied out because the device is still needed after the record is freed.
    KestrelDevice* device = record->device;
    device->m_Lower.FreeUrb(record->urb);
    device->K().freePool(record);
    irp->ioStatus.information = count;
    device->DecrementOutstandingRequestCount();
    return irp->ioStatus.status;
}

NTSTATUS KestrelDevice::DeviceControl(Irp* irp) {
    irp->ioStatus.information = 0;
    const IoStackLocation* location = CurrentStackLocation(irp);
    const std::uint32_t code = location->ioControlCode;
    if (code == IOCTL_KESTREL_RESET_PORT) {
        return Complete(irp, m_Lower.ResetPort(), 0);
    }
    if (code != IOCTL_KESTREL_VENDOR_IN && code != IOCTL_KESTREL_VENDOR_OUT) {
        return Complete(irp, STATUS_INVALID_PARAMETER);
    }
    auto* block = static_cast<std::uint8_t*>(irp->systemBuffer);
    const std::uint32_t inputLength = location->inputBufferLength;
    // All eight head bytes must be present before any of them is read.
    if (block == nullptr || inputLength < kVendorHeadBytes) {
        return Complete(irp, STATUS_INVALID_PARAMETER);
    }
    const std::uint8_t request = block[1];
    // Low byte first: bytes 0x34, 0x12 give 0x1234.
    const auto value = static_cast<std::uint16_t>(block[2] | block[3] << 8);
    // Also low byte first. An input of 12 bytes leaves room for at most 4 data bytes after the
    // head.
    const auto dataLength = static_cast<std::uint16_t>(block[6] | block[7] << 8);
    // The data must lie inside the caller's buffer.
    if (kVendorHeadBytes + dataLength > inputLength) {
        return Complete(irp, STATUS_INVALID_PARAMETER);
    }
    const bool in = code == IOCTL_KESTREL_VENDOR_IN;
    Urb* urb =
        m_Lower.BuildVendorRequest(block + kVendorHeadBytes, dataLength, 0, request, value, in, in);
    if (urb == nullptr) {
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES);
    }
    // No completion routine is passed here, and the urb is freed on the next line whatever the
    // status.
    const NTSTATUS status = m_Lower.SubmitUrb(urb);
    m_Lower.FreeUrb(urb);
    return Complete(irp, status, 0);
}

NTSTATUS KestrelDevice::OnStartDevice(Irp* irp) {
    irp->ioStatus.information = 0;
    // A configuration in which some pipes stayed unconfigured still counts as started.
    switch (m_Lower.ActivateConfiguration(1, 0x400)) {
        case framework::ActivateResult::Success:
        case framework::ActivateResult::SuccessNotAllPipesConfigured:
            return STATUS_SUCCESS;
        default:
            return STATUS_UNSUCCESSFUL;
    }
}

NTSTATUS KestrelDevice::OnStopDevice(Irp*) {
    m_Lower.DeActivateConfiguration();
    return STATUS_SUCCESS;
}

NTSTATUS KestrelDevice::OnRemoveDevice(Irp*) {
    m_Lower.ReleaseResources();
    return STATUS_SUCCESS;
}

NTSTATUS KestrelDevice::DefaultPnp(Irp* irp) {
    return KPnpDevice::DefaultPnp(irp);
}

NTSTATUS KestrelDevice::DefaultPower(Irp* irp) {
    return KPnpDevice::DefaultPower(irp);
}
