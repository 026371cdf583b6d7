// SPDX-License-Identifier: MIT
// What a user-mode handle of a driver's device interface does: every call becomes a request
// sent to the top of the device's stack, and waits for its completion.
#include <cstring>
#include <vector>

#include "DeviceStackInternals.h"

namespace stack {

using namespace kernel;

namespace {

// Turns open, close, read, write and control calls on a device handle into requests to the top of
// the device's stack. Each call finds the top device, builds a request with NewIrp, fills in its
// next stack location and hands it to Run, which sends it, waits and frees it. The status of the
// latest request or refusal stays in m_lastStatus for LastKernelStatus. Open and Close also keep
// the handle counts on the node and the top device's record, which decide exclusive access and
// when a pulled device is finally removed.
class StackFileTarget : public platform::DeviceFileTarget {
public:
    explicit StackFileTarget(std::shared_ptr<DeviceNode> node) : m_node(std::move(node)) {}

    bool Open() override {
        DeviceObject* top = TopOrNull();
        if (top == nullptr) {
            m_lastStatus = STATUS_NO_SUCH_DEVICE;
            return false;
        }
        // ActiveStack() can be used without a test here because TopOrNull has already returned
        // null if there is none.
        DeviceObjectRecord* record = ActiveStack()->RecordOf(top);
        // An exclusive device that is already open is refused here, so its driver sees no second
        // create request.
        if (record != nullptr && record->exclusive && record->openHandles > 0) {
            m_lastStatus = STATUS_ACCESS_DENIED;
            return false;
        }
        Irp* irp = NewIrp(top, IrpMajor::Create);
        const NTSTATUS status = Run(top, irp, kWaitForever);
        if (!NT_SUCCESS(status)) {
            return false;
        }
        // The counts go up only once the driver has accepted the create request, so a failed Open
        // leaves nothing for Close to undo.
        if (record != nullptr) {
            ++record->openHandles;
        }
        ++m_node->openHandles;
        m_open = true;
        return true;
    }

    void Close() override {
        if (!m_open) {
            return;
        }
        // Cleared before any request is sent, so a repeated Close returns early and the counts
        // drop once per successful Open.
        m_open = false;
        // Drivers expect cleanup before close. If the device is already gone neither is sent, but
        // the node's count below still has to drop.
        if (DeviceObject* top = TopOrNull()) {
            Run(top, NewIrp(top, IrpMajor::Cleanup), kWaitForever);
            Run(top, NewIrp(top, IrpMajor::Close), kWaitForever);
            if (DeviceObjectRecord* record = ActiveStack()->RecordOf(top)) {
                --record->openHandles;
            }
        }
        --m_node->openHandles;
        // A device pulled while open goes away once its last handle is closed.
        if (m_node->surpriseRemoved && m_node->openHandles == 0 && ActiveStack() != nullptr) {
            ActiveStack()->FinishRemoval(*m_node);
        }
    }

    platform::IoOutcome Read(std::uint8_t* buffer, std::size_t n, std::uint32_t waitMs,
                             std::size_t& transferred) override {
        return Transfer(IrpMajor::Read, buffer, n, waitMs, transferred);
    }

    platform::IoOutcome Write(const std::uint8_t* buffer, std::size_t n, std::uint32_t waitMs,
                              std::size_t& transferred) override {
        // The bulk OUT transfer reads the buffer and never writes it.
        return Transfer(IrpMajor::Write, const_cast<std::uint8_t*>(buffer), n, waitMs, transferred);
    }

    platform::IoOutcome DeviceControl(std::uint32_t code, const std::uint8_t* input,
                                      std::size_t inputLength, std::uint8_t* output,
                                      std::size_t outputLength, std::size_t& returned) override {
        // Set first so that every failing return reports no output.
        returned = 0;
        DeviceObject* top = TopOrNull();
        if (top == nullptr) {
            m_lastStatus = STATUS_NO_SUCH_DEVICE;
            return platform::IoOutcome::Failed;
        }
        // Buffered method: one system buffer carries the input in and the output back.
        std::vector<std::uint8_t> system(std::max(inputLength, outputLength), 0);
        if (inputLength > 0) {
            std::memcpy(system.data(), input, inputLength);
        }
        Irp* irp = NewIrp(top, IrpMajor::DeviceControl);
        irp->systemBuffer = system.empty() ? nullptr : system.data();
        // The sender fills the next location, not the current one, because callDriver advances to
        // it before the driver looks.
        IoStackLocation* location = NextStackLocation(irp);
        location->ioControlCode = code;
        location->inputBufferLength = static_cast<std::uint32_t>(inputLength);
        location->outputBufferLength = static_cast<std::uint32_t>(outputLength);
        std::uintptr_t information = 0;
        const NTSTATUS status = Run(top, irp, kWaitForever, &information);
        if (!NT_SUCCESS(status)) {
            return platform::IoOutcome::Failed;
        }
        // Limits the copy to the caller's buffer: a driver reporting 64 bytes for a 16-byte output
        // gives returned = 16.
        returned = std::min<std::size_t>(information, outputLength);
        if (returned > 0) {
            std::memcpy(output, system.data(), returned);
        }
        return platform::IoOutcome::Done;
    }

    std::int32_t LastKernelStatus() const override { return m_lastStatus; }

private:
    DeviceObject* TopOrNull() const {
        // The active stack and the node can both go away while a handle is still held, so every
        // call asks again instead of keeping the pointer.
        if (ActiveStack() == nullptr || m_node->removed || m_node->pdo == nullptr) {
            return nullptr;
        }
        return m_node->Top();
    }

    static Irp* NewIrp(DeviceObject* top, IrpMajor major) {
        // The request needs one stack location for each device it passes through, which is what
        // the top device's stackSize counts.
        Irp* irp = StackServices().allocateIrp(top->stackSize);
        NextStackLocation(irp)->major = major;
        return irp;
    }

    // Sends the request, waits up to waitMs, cancels it when the wait runs out, and frees it.
    NTSTATUS Run(DeviceObject* top, Irp* irp, std::uint32_t waitMs,
                 std::uintptr_t* information = nullptr, bool* timedOut = nullptr) {
        const KernelServices& k = StackServices();
        k.callDriver(top, irp);
        DeviceStack::Impl* stack = ActiveStack();
        // A request that completed inside callDriver goes through the same wait as one left
        // pending.
        if (!stack->WaitForIrp(irp, waitMs)) {
            if (timedOut != nullptr) {
                *timedOut = true;
            }
            k.cancelIrp(irp);
            // Cancelling only asks for an early end. Drivers may still be using the request and
            // its buffer until it completes, so freeing it or returning to the caller before this
            // second wait would leave them with dangling memory.
            stack->WaitForIrp(irp, kWaitForever);
        }
        // Status and information are copied out before freeIrp, after which the request must not
        // be read.
        m_lastStatus = irp->ioStatus.status;
        if (information != nullptr) {
            *information = irp->ioStatus.information;
        }
        k.freeIrp(irp);
        return m_lastStatus;
    }

    platform::IoOutcome Transfer(IrpMajor major, std::uint8_t* buffer, std::size_t n,
                                 std::uint32_t waitMs, std::size_t& transferred) {
        transferred = 0;
        DeviceObject* top = TopOrNull();
        if (top == nullptr) {
            m_lastStatus = STATUS_DELETE_PENDING;
            return platform::IoOutcome::Failed;
        }
        Irp* irp = NewIrp(top, major);
        // Direct I/O: the driver works on the caller's buffer.
        irp->mdlAddress = buffer;
        irp->mdlLength = n;
        NextStackLocation(irp)->length = static_cast<std::uint32_t>(n);
        std::uintptr_t information = 0;
        bool timedOut = false;
        const NTSTATUS status = Run(top, irp, waitMs, &information, &timedOut);
        // Tested before the status, since a cancelled request normally ends with a failure status
        // and would otherwise be reported as Failed.
        if (timedOut) {
            return platform::IoOutcome::TimedOut;
        }
        if (!NT_SUCCESS(status)) {
            return platform::IoOutcome::Failed;
        }
        transferred = information;
        return platform::IoOutcome::Done;
    }

    // Shared ownership keeps the node valid for this handle even after the device has been
    // removed.
    std::shared_ptr<DeviceNode> m_node;
    NTSTATUS m_lastStatus = STATUS_SUCCESS;
    bool m_open = false;
};

}  // namespace

std::shared_ptr<platform::DeviceFileTarget> MakeStackFileTarget(std::shared_ptr<DeviceNode> node) {
    return std::make_shared<StackFileTarget>(std::move(node));
}

}  // namespace stack
