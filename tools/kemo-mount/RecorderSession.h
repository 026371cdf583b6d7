// SPDX-License-Identifier: MIT
#pragma once

// The one way the file system reaches the recorder: one request at a time, whatever the
// number of threads the kernel's calls arrive on. A call that finds the recorder gone fails
// at once; the first call after a failure greets the recorder again, so a recorder plugged
// back in is served without a new mount.

#include <atomic>
#include <cerrno>
#include <mutex>

#include "link/LinkStatus.h"
#include "tools/common/LinkSession.h"

namespace kemo::mount {

class RecorderSession {
public:
    // The handshake of the start: Ok, or why the recorder cannot be used.
    LinkStatus Greet();

    // Runs body (which returns 0 or a negative errno) with the link to itself and the channel
    // closed after it. Waits for whatever request runs now; -EIO without a recorder.
    template <typename Body>
    int Run(Body body) {
        const std::lock_guard lock(m_mutex);
        const Holding holding(m_holders);
        if (const int ready = Ready(); ready != 0) {
            return ready;
        }
        int result = 0;
        {
            const tools::LinkSession closer;
            result = body();
        }
        if (result == -EIO) {
            m_greeted = false;
        }
        return result;
    }

    // Whether a request runs now: callers that can answer from what they know do so rather
    // than wait behind a long transfer.
    bool Busy() const { return m_holders.load() > 0; }

private:
    struct Holding {
        explicit Holding(std::atomic<int>& count) : m_count(count) { ++m_count; }
        ~Holding() { --m_count; }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;
        std::atomic<int>& m_count;
    };

    int Ready();

    std::mutex m_mutex;
    std::atomic<int> m_holders{0};
    bool m_greeted = false;
};

// The errno a failed link call gives the caller: a recorder that has gone, a refusal and a
// damaged transfer alike are input/output errors.
int ErrnoOf(LinkStatus status);

}  // namespace kemo::mount
