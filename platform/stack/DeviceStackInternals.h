// SPDX-License-Identifier: MIT
#pragma once

// The stack's own bookkeeping, shared by its parts (Plug and Play, the USB bus driver, the
// user-mode file targets). Not for drivers.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DeviceStack.h"
#include "DriverPackage.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "platform/kernel/Urb.h"

namespace kernel {

struct KernelEvent {
    bool signalled = false;
};

}  // namespace kernel

namespace stack {

using kernel::KernelEvent;
struct DeviceNode;

struct LoadedDriver {
    DriverPackage package;
    void* module = nullptr;  // dlopen handle
    kernel::DriverObject object;
    ~LoadedDriver();
};

// Extra state of every device object the stack created.
struct DeviceObjectRecord {
    kernel::DeviceObject object;
    std::unique_ptr<std::uint8_t[]> extension;
    bool exclusive = false;
    int openHandles = 0;
    DeviceNode* node = nullptr;
};

struct PipeBinding {
    kernel::PipeHandle handle = 0;
    std::uint8_t endpoint = 0;
};

struct InterfaceRecord {
    std::string symbolicLink;
    platform::InterfaceRegistration registration;
};

// One USB device with its physical device object and the driver stack above it.
struct DeviceNode {
    std::shared_ptr<usb::UsbDevice> usb;
    DeviceObjectRecord* pdo = nullptr;
    LoadedDriver* driver = nullptr;
    bool started = false;
    bool surpriseRemoved = false;
    bool removed = false;
    kernel::NTSTATUS startStatus = kernel::STATUS_SUCCESS;
    std::vector<std::unique_ptr<InterfaceRecord>> interfaces;
    std::vector<PipeBinding> pipes;
    // Transfers in flight by request, so cancellation can reach them.
    std::map<kernel::Irp*, std::uint64_t> inFlight;
    int openHandles = 0;
    std::map<std::string, std::string> parameters;

    kernel::DeviceObject* Top() const;
};

struct DeviceStack::Impl {
    std::vector<std::unique_ptr<LoadedDriver>> drivers;
    std::vector<usb::UsbHostBackend*> backends;
    std::vector<std::shared_ptr<DeviceNode>> nodes;
    std::map<kernel::DeviceObject*, std::unique_ptr<DeviceObjectRecord>> deviceObjects;
    std::map<kernel::Irp*, std::unique_ptr<kernel::Irp>> irps;
    std::map<KernelEvent*, std::unique_ptr<KernelEvent>> events;
    kernel::DriverObject busDriver;
    kernel::PipeHandle nextPipeHandle = 0x1000;
    int servicing = 0;

    DeviceObjectRecord* RecordOf(kernel::DeviceObject* device);
    DeviceNode* NodeOf(kernel::DeviceObject* device);
    DeviceNode* NodeAt(const std::string& location);

    void OnArrival(std::shared_ptr<usb::UsbDevice> device);
    void OnRemoval(const std::shared_ptr<usb::UsbDevice>& device);
    // Sends a Plug and Play request to the top of a node's stack and waits for it.
    kernel::NTSTATUS SendPnp(DeviceNode& node, std::uint8_t minor);
    void FinishRemoval(DeviceNode& node);
    void ServiceBackends(std::uint32_t waitMs);
    // Waits for a request the stack sent; false when waitMs ran out first.
    bool WaitForIrp(kernel::Irp* irp, std::uint32_t waitMs);

    // Services the backends until done() holds or waitMs (kWaitForever: no bound) has passed;
    // in between it sleeps until the earliest transfer a backend has due, or blocks in a
    // backend that waits on real hardware. False when the time ran out first.
    template <typename Done>
    bool WaitUntil(Done done, std::uint32_t waitMs) {
        const std::uint64_t start = platform::MicroTime();
        const bool bounded = waitMs != kernel::kWaitForever;
        const std::uint64_t deadline =
            bounded ? start + std::uint64_t{waitMs} * 1000 : ~std::uint64_t{0};
        for (;;) {
            ServiceForWait();
            if (done()) {
                return true;
            }
            const std::uint64_t now = platform::MicroTime();
            if (now >= deadline) {
                return false;
            }
            AwaitBackends(now, deadline);
        }
    }
    // One wait between two services, from now until at most `until` (both MicroTime).
    void AwaitBackends(std::uint64_t now, std::uint64_t until);
    // Services the backends a waiter sleeps for at every round; those that wait on real
    // hardware, whose every service is a system call, about once a millisecond.
    void ServiceForWait();
    std::uint64_t lastHardwareServiceMicros = 0;
};

// The one stack of the process, for the service table's plain functions.
DeviceStack::Impl* ActiveStack();
const kernel::KernelServices& StackServices();

// The bus driver's dispatch table for physical device objects.
void InitialiseUsbBusDriver(kernel::DriverObject& busDriver);

// A user-mode handle's way into a node's stack.
std::shared_ptr<platform::DeviceFileTarget> MakeStackFileTarget(std::shared_ptr<DeviceNode> node);

}  // namespace stack
