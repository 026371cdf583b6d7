// SPDX-License-Identifier: MIT
#include "platform/usb/CompletionQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace usb {
namespace {

// Pins down when CompletionQueue runs transfer handlers and how long it keeps the transfers.
// Recording builds a transfer whose handler appends a tagged entry to a vector; the tests push
// such transfers, call DeliverQueued and compare the entries. An empty vector therefore proves
// that no handler ran.
struct Seen {
    int tag;
    TransferStatus status;
    std::size_t transferred;
};

// The handler keeps a reference to seen, so the vector must outlive any delivery of this transfer.
std::shared_ptr<BulkTransfer> Recording(std::vector<Seen>& seen, int tag) {
    auto transfer = std::make_shared<BulkTransfer>();
    transfer->onComplete = [&seen, tag](TransferStatus status, std::size_t transferred) {
        seen.push_back({tag, status, transferred});
    };
    return transfer;
}

TEST(CompletionQueue, DeliversEachCompletionOnceInOrder) {
    CompletionQueue queue;
    std::vector<Seen> seen;
    queue.Push(Recording(seen, 1), TransferStatus::Completed, 512);
    queue.Push(Recording(seen, 2), TransferStatus::Cancelled, 0);
    queue.Push(Recording(seen, 3), TransferStatus::NoDevice, 0);
    EXPECT_TRUE(seen.empty());  // nothing runs until delivery

    queue.DeliverQueued();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].tag, 1);
    EXPECT_EQ(seen[0].status, TransferStatus::Completed);
    EXPECT_EQ(seen[0].transferred, 512u);
    EXPECT_EQ(seen[1].tag, 2);
    EXPECT_EQ(seen[1].status, TransferStatus::Cancelled);
    EXPECT_EQ(seen[2].tag, 3);
    EXPECT_EQ(seen[2].status, TransferStatus::NoDevice);
    EXPECT_TRUE(queue.Empty());

    // A second delivery must add nothing, which shows that delivered entries left the queue.
    queue.DeliverQueued();
    EXPECT_EQ(seen.size(), 3u);
}

// One delivery handles only what was queued when it began. Otherwise a handler that keeps
// resubmitting a failing transfer could hold DeliverQueued in an endless loop.
TEST(CompletionQueue, CompletionQueuedByAHandlerWaitsForTheNextDelivery) {
    CompletionQueue queue;
    std::vector<Seen> seen;
    auto first = std::make_shared<BulkTransfer>();
    first->onComplete = [&](TransferStatus status, std::size_t transferred) {
        seen.push_back({1, status, transferred});
        // As a handler that resubmits a transfer which fails at once.
        queue.Push(Recording(seen, 2), TransferStatus::Error, 0);
    };
    queue.Push(first, TransferStatus::Stalled, 0);

    queue.DeliverQueued();
    ASSERT_EQ(seen.size(), 1u);
    // The entry pushed by the handler is still waiting here, neither run nor lost.
    EXPECT_FALSE(queue.Empty());

    queue.DeliverQueued();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].tag, 2);
    EXPECT_EQ(seen[1].status, TransferStatus::Error);
}

TEST(CompletionQueue, ReleasesATransferOnceItsHandlerRan) {
    CompletionQueue queue;
    std::vector<Seen> seen;
    auto transfer = Recording(seen, 1);
    const std::weak_ptr<BulkTransfer> watch = transfer;
    // Moving the pointer leaves the queue as sole owner. With a copy kept here, the weak pointer
    // could not expire whatever the queue did.
    queue.Push(std::move(transfer), TransferStatus::Completed, 1);
    EXPECT_FALSE(watch.expired());
    queue.DeliverQueued();
    EXPECT_TRUE(watch.expired());
}

TEST(CompletionQueue, ClearDropsWithoutCalling) {
    CompletionQueue queue;
    std::vector<Seen> seen;
    queue.Push(Recording(seen, 1), TransferStatus::Completed, 4);
    queue.Clear();
    // Delivering after Clear proves that the handler was dropped, not just postponed.
    queue.DeliverQueued();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace usb
