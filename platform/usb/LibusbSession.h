// SPDX-License-Identifier: MIT
#pragma once

// One libusb context shared by a backend and its devices. The stack may keep a device after
// the backend is gone, so the context lives as long as either still needs it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/usb/CompletionQueue.h"
#include "platform/usb/LibusbHandles.h"

namespace usb {

class LibusbSession {
public:
    // libusb_init, or a stand-in for it.
    using InitFunction = int (*)(libusb_context** context);

    // Null, with whyNot set, when libusb cannot start (a machine without USB, for one).
    static std::shared_ptr<LibusbSession> Open(InitFunction init, std::string& whyNot);

    explicit LibusbSession(ContextPtr context);
    LibusbSession(const LibusbSession&) = delete;
    LibusbSession& operator=(const LibusbSession&) = delete;

    libusb_context* Context() const { return context_.get(); }
    CompletionQueue& Completions() { return completions_; }

    // Runs libusb's event handling for at most waitMs (0: only what is pending now); returns
    // early once a completion is queued, including one queued before the call.
    void HandleEvents(std::uint32_t waitMs);

private:
    ContextPtr context_;
    CompletionQueue completions_;
};

}  // namespace usb
