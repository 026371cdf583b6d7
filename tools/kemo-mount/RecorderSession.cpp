// SPDX-License-Identifier: MIT
#include "RecorderSession.h"

#include <cerrno>

#include "link/LinkFacade.h"

namespace kemo::mount {

// Keeps m_greeted in step with the recorder: Greet sets it from a handshake, and Ready clears it
// when the recorder is absent and greets again when it is unset.
LinkStatus RecorderSession::Greet() {
    const std::lock_guard lock(m_mutex);
    const LinkStatus status = LinkHandshake();
    m_greeted = status == LinkStatus::Ok;
    return status;
}

// Takes no lock itself, because Run calls it with m_mutex held.
int RecorderSession::Ready() {
    if (!LinkRecorderPresent()) {
        m_greeted = false;
        return -EIO;
    }
    if (!m_greeted) {
        if (LinkHandshake() != LinkStatus::Ok) {
            return -EIO;
        }
        m_greeted = true;
    }
    return 0;
}

int ErrnoOf(LinkStatus status) {
    return status == LinkStatus::Ok ? 0 : -EIO;
}

}  // namespace kemo::mount
