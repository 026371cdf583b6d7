// SPDX-License-Identifier: MIT
#pragma once

// --trace: one line per channel call, so a run can be compared byte for byte with another.
//   open ok | open fail | close | > N HEX | < N HEX   (HEX: the N bytes the call reported)

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "link/Channel.h"

namespace kemo::kemoctl {

class ChannelTraceWriter final : public ChannelObserver {
public:
    explicit ChannelTraceWriter(std::ostream& out) : m_out(out) {}

    void OnOpen(bool opened) override;
    void OnClose() override;
    void OnWrite(const std::uint8_t* data, std::size_t reported) override;
    void OnRead(const std::uint8_t* data, std::size_t reported) override;

private:
    void WriteBytesLine(char direction, const std::uint8_t* data, std::size_t reported);

    std::ostream& m_out;
};

// Observes the process-wide link's channel while alive.
class ScopedChannelObserver {
public:
    explicit ScopedChannelObserver(ChannelObserver& observer);
    ~ScopedChannelObserver();
    ScopedChannelObserver(const ScopedChannelObserver&) = delete;
    ScopedChannelObserver& operator=(const ScopedChannelObserver&) = delete;
};

}  // namespace kemo::kemoctl
