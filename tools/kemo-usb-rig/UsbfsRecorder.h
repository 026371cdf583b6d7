// SPDX-License-Identifier: MIT
#pragma once

// One plugged-in recorder as the kernel's usbfs would present it: the ioctls that libusb
// sends on the device node (claim and release of the interface, control and bulk URBs
// submitted, reaped and discarded) are answered from an emulated recorder. umockdev's preload
// brings each ioctl of the program under test here, on umockdev's own thread.
//
// Once the cable is pulled, every call fails with ENODEV, as on a real port: URBs still in
// flight end with -ENODEV and can be reaped first.

#include <umockdev.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "GObjectPtr.h"
#include "RecorderDescriptors.h"
#include "recorder/EmulatedRecorder.h"

namespace kemo::rig {

class UsbfsRecorder {
public:
    // onGone runs (on umockdev's thread) when the recorder unplugs itself, a fault it was
    // armed with; the caller then takes the device off the bus.
    UsbfsRecorder(std::shared_ptr<recorder::EmulatedRecorder> recorder,
                  RecorderDescriptors descriptors, bool claimedElsewhere,
                  std::function<void()> onGone);
    ~UsbfsRecorder();
    UsbfsRecorder(const UsbfsRecorder&) = delete;
    UsbfsRecorder& operator=(const UsbfsRecorder&) = delete;

    UMockdevIoctlBase* Handler() const { return m_handler.get(); }

    // The cable is pulled.
    void Pull();

private:
    struct Urb;

    static gboolean OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    static void OnClientVanished(UMockdevIoctlBase* handler, UMockdevIoctlClient* client,
                                 gpointer self);

    bool Handle(UMockdevIoctlClient* client);
    void Submit(UMockdevIoctlClient* client, UMockdevIoctlData* argument);
    void Reap(UMockdevIoctlClient* client, UMockdevIoctlData* argument);
    void Discard(UMockdevIoctlClient* client, UMockdevIoctlData* argument);
    // Whether the interface is held by something other than client.
    bool HeldByAnother(UMockdevIoctlClient* client) const;
    void Claim(UMockdevIoctlClient* client, std::uint32_t interfaceNumber);
    void Release(UMockdevIoctlClient* client, std::uint32_t interfaceNumber);

    void AnswerControl(Urb& urb);
    void MoveBulk(Urb& urb);
    void AdvancePending();
    void PullLocked();

    std::mutex m_mutex;
    std::shared_ptr<recorder::EmulatedRecorder> m_recorder;
    RecorderDescriptors m_descriptors;
    std::function<void()> m_onGone;
    GObjectPtr<UMockdevIoctlBase> m_handler;
    std::vector<std::unique_ptr<Urb>> m_urbs;  // in submission order
    bool m_pulled = false;
    bool m_claimedElsewhere;
    UMockdevIoctlClient* m_claimedBy = nullptr;  // not owned: only compared
};

}  // namespace kemo::rig
