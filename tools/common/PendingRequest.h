// SPDX-License-Identifier: MIT
#pragma once

#include "link/LinkStatus.h"

namespace kemo::tools {

// Polls a pending request (one that answered Running) until it finishes; anything else
// passes through. The link's own deadline ends the polling.
LinkStatus FinishPending(LinkStatus started);

}  // namespace kemo::tools
