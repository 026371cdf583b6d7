// SPDX-License-Identifier: MIT
#include "PendingRequest.h"

#include "link/LinkFacade.h"
#include "platform/Clock.h"

namespace kemo::tools {
namespace {

// Turns a started request into a blocking call by polling the link, pausing before each poll.
constexpr std::uint32_t kPollPauseMs = 20;

}  // namespace

LinkStatus FinishPending(LinkStatus started) {
    LinkStatus status = started;
    // A status other than Running is returned at once, without a poll.
    while (status == LinkStatus::Running) {
        platform::SleepMs(kPollPauseMs);
        status = LinkPoll();
    }
    return status;
}

}  // namespace kemo::tools
