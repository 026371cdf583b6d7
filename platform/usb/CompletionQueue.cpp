// SPDX-License-Identifier: MIT
#include "CompletionQueue.h"

#include <utility>

namespace usb {

void CompletionQueue::Push(std::shared_ptr<BulkTransfer> transfer, TransferStatus status,
                           std::size_t transferred) {
    entries_.push_back(Entry{std::move(transfer), status, transferred});
    arrived_ = 1;
}

void CompletionQueue::DeliverQueued() {
    std::deque<Entry> batch = std::exchange(entries_, {});
    arrived_ = 0;
    while (!batch.empty()) {
        // Taken out before its handler runs, so that what the transfer holds is released as
        // soon as the handler returns, even if that is the last hold on a device.
        Entry entry = std::move(batch.front());
        batch.pop_front();
        if (entry.transfer && entry.transfer->onComplete) {
            entry.transfer->onComplete(entry.status, entry.transferred);
        }
    }
}

void CompletionQueue::Clear() {
    // Dropping a transfer may drop the last hold on a device, whose closing queues the
    // completions of its own cancelled transfers: those go too.
    while (!entries_.empty()) {
        std::deque<Entry> dropped = std::exchange(entries_, {});
    }
    arrived_ = 0;
}

}  // namespace usb
