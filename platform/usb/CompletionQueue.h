// SPDX-License-Identifier: MIT
#pragma once

// Bulk completions waiting to be handed to their owners. libusb reports a completion while
// it holds its event lock; a completion handler that made a synchronous control transfer
// there would wait on that lock forever. So completions are queued and delivered once
// libusb's event handling has returned.

#include <cstddef>
#include <deque>
#include <memory>

#include "platform/usb/UsbDevice.h"

namespace usb {

class CompletionQueue {
public:
    void Push(std::shared_ptr<BulkTransfer> transfer, TransferStatus status,
              std::size_t transferred);
    bool Empty() const { return entries_.empty(); }
    // Non-zero while something is queued: the completion flag libusb's event handling returns
    // on, so that a waiter never blocks with a completion already in hand.
    int* ArrivedFlag() { return &arrived_; }

    // Calls onComplete for every completion queued before this call, in order. Completions
    // queued by those handlers wait for the next call, so a handler that resubmits a
    // transfer which fails at once cannot keep this call going.
    void DeliverQueued();

    // Forgets everything queued without calling anyone.
    void Clear();

private:
    struct Entry {
        std::shared_ptr<BulkTransfer> transfer;
        TransferStatus status = TransferStatus::Error;
        std::size_t transferred = 0;
    };
    std::deque<Entry> entries_;
    int arrived_ = 0;
};

}  // namespace usb
