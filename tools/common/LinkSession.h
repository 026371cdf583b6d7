// SPDX-License-Identifier: MIT
#pragma once

#include "link/DeviceLink.h"

namespace kemo::tools {

// Leaves the process-wide link as a fresh process finds it: no transfer, channel closed.
// Pending and staged calls keep the channel open, so a command never closes it itself.
class LinkSession {
public:
    LinkSession() = default;
    ~LinkSession() {
        DeviceLink& link = TheDeviceLink();
        link.EndTransfer();
        link.channel().CloseChannel();
    }
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;
};

}  // namespace kemo::tools
