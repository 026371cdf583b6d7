// SPDX-License-Identifier: MIT
#include "LibusbSession.h"

#include <libusb.h>

#include <sys/time.h>

namespace usb {

// Starts libusb and runs its event handling for the backend and devices that share the session.
// Open turns a failed start into null and a reason, and HandleEvents is where libusb gets to call
// back about finished transfers.
std::shared_ptr<LibusbSession> LibusbSession::Open(InitFunction init, std::string& whyNot) {
    libusb_context* raw = nullptr;
    const int result = init(&raw);
    if (result != LIBUSB_SUCCESS) {
        whyNot = std::string("USB is not available: ") + libusb_strerror(result);
        return nullptr;
    }
    ContextPtr context(raw);
    if (!context) {
        whyNot = "USB is not available: libusb gave no context";
        return nullptr;
    }
    return std::make_shared<LibusbSession>(std::move(context));
}

LibusbSession::LibusbSession(ContextPtr context) : context_(std::move(context)) {}

void LibusbSession::HandleEvents(std::uint32_t waitMs) {
    timeval timeout{};
    // Split so that the microseconds stay below one million: 1500 ms becomes 1 s and 500000 µs.
    timeout.tv_sec = static_cast<time_t>(waitMs / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((waitMs % 1000) * 1000);
    // A failed round (an interrupted poll, say) leaves nothing to undo: the next call retries.
    libusb_handle_events_timeout_completed(context_.get(), &timeout, completions_.ArrivedFlag());
}

}  // namespace usb
