// SPDX-License-Identifier: MIT
#include "DeviceLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "WireFormat.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

namespace kemo {

using namespace wire;

DeviceLink::~DeviceLink() {
    // At exit the device stack may be gone already: nothing more is sent.
    m_deviceInTransfer = false;
    EndTransfer();
    m_channel.CloseChannel();
}

namespace {

std::string Hex(std::uint32_t word) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(word));
    return text;
}

void LinkLog(const std::string& message) {
    platform::Log(platform::LogArea::Link, message);
}

}  // namespace

LinkStatus DeviceLink::Set(LinkStatus status) {
    if (status != LinkStatus::Ok && status != LinkStatus::Running &&
        platform::LogEnabled(platform::LogArea::Link)) {
        LinkLog("request " + Hex(LoadWord(m_header.data())) + " failed: " +
                std::string(Describe(status)) + " (status " + std::to_string(ToInt(status)) + ")");
    }
    return m_lastStatus = status;
}

DeviceLink& TheDeviceLink() {
    static DeviceLink link;
    return link;
}

std::uint32_t DeviceLink::ReplyWord(std::size_t i) const {
    return LoadWord(m_block.data() + 16 + 4 * i);
}

std::optional<std::uint32_t> DeviceLink::ReplyResult() const {
    if (LoadWord(m_block.data()) != LoadWord(m_header.data()) || LoadWord(m_block.data() + 8) < 4) {
        return std::nullopt;
    }
    return ReplyWord(0);
}

bool DeviceLink::EnsureChannel() {
    // A handle left open by a pending or staged operation on a recorder that has since been
    // pulled leads nowhere: a new request starts on whatever recorder is there now.
    if (m_channel.IsChannelOpen() && !m_channel.IsDeviceStillThere()) {
        m_channel.CloseChannel();
    }
    if (m_channel.IsChannelOpen()) {
        return true;
    }
    m_lastStatus = LinkStatus::Ok;
    return m_channel.OpenChannel();
}

namespace {

// Time spent in a wait loop: the 10 ms pauses it counted, or the clock when reads themselves
// took long (a device that stopped answering), whichever is more.
class WaitBudget {
public:
    explicit WaitBudget(std::uint32_t timeoutMs)
        : m_timeoutMs(timeoutMs), m_start(platform::TickCount()) {}

    // Sleeps one step; true when the budget is used up.
    bool SleepAndCheck() {
        const std::uint32_t pause =
            std::min(m_pauseMs, m_timeoutMs - std::min(m_counted, m_timeoutMs));
        platform::SleepMs(pause);
        m_counted += pause;
        if (m_growing) {
            m_pauseMs = std::min(2 * m_pauseMs, DeviceLink::kPollStepMs);
        }
        const std::uint32_t elapsed = platform::TickCount() - m_start;
        return std::max(m_counted, elapsed) >= m_timeoutMs;
    }

    // Most answers follow within a millisecond or two: the first pauses are short and grow to
    // the full step, so a quick answer is not held up while a slow one is not polled harder.
    static WaitBudget Growing(std::uint32_t timeoutMs) {
        WaitBudget budget(timeoutMs);
        budget.m_growing = true;
        budget.m_pauseMs = 1;
        return budget;
    }

private:
    std::uint32_t m_timeoutMs;
    std::uint32_t m_start;
    std::uint32_t m_counted = 0;
    std::uint32_t m_pauseMs = DeviceLink::kPollStepMs;
    bool m_growing = false;
};

}  // namespace

bool DeviceLink::WaitReady(std::uint32_t timeoutMs) {
    // A channel that will not open reports ready: the send that follows fails with 2.
    if (!EnsureChannel()) {
        return true;
    }
    WaitBudget budget(timeoutMs);
    for (;;) {
        if (m_channel.ReadBlock(m_block.data()) == kBlockSize) {
            const std::uint32_t word = LoadWord(m_block.data());
            if (IsStatusWord(word)) {
                if (StateOf(word) == kStateIdle) {
                    return true;
                }
                if (StateOf(word) == kStateTransfer && m_stopOnTransferState) {
                    Set(LinkStatus::NotReady);
                    return false;
                }
            } else if ((word >> 16) == kMagic) {
                Set(LinkStatus::BadMagic);
                return false;
            }
            // Anything else is a leftover of an earlier exchange: skip it.
        } else if (!Channel::IsRecorderPresent() || !m_channel.IsDeviceStillThere()) {
            // Waiting on a recorder that was pulled would only end as "busy". (Looking for
            // present recorders also lets the device stack take in a removal.)
            Set(LinkStatus::SendFailed);
            return false;
        }
        if (budget.SleepAndCheck()) {
            Set(LinkStatus::NotReady);
            return false;
        }
    }
}

bool DeviceLink::WaitReadyRecovering(std::uint32_t timeoutMs) {
    if (m_deviceInTransfer) {
        // A new request ends a transfer of ours that was left unfinished.
        EndTransfer();
    }
    m_stopOnTransferState = true;
    const bool ready = WaitReady(timeoutMs);
    m_stopOnTransferState = false;
    if (ready || m_lastStatus != LinkStatus::NotReady || !m_channel.ResetPort()) {
        return ready;
    }
    return WaitReady(timeoutMs);
}

LinkStatus DeviceLink::SendRequest(std::uint8_t cls, std::uint8_t code, const std::uint8_t* payload,
                                   std::size_t length, std::uint32_t value) {
    m_header.fill(0);
    Set(LinkStatus::Ok);
    constexpr std::size_t kMaxPayload = 4096;
    if ((cls != kClassTransfer && cls != kClassDevice && cls != kClassFileSystem) || code > 0x3F ||
        length > kMaxPayload || (length > 0 && payload == nullptr)) {
        return Set(LinkStatus::SendFailed);
    }
    const std::uint32_t command = CommandWord(cls, code);
    StoreWord(m_header.data(), command);
    StoreWord(m_header.data() + 4, CheckWord(command));
    StoreWord(m_header.data() + 8, static_cast<std::uint32_t>(length));
    StoreWord(m_header.data() + 12, value);
    if (length > 0) {
        std::memcpy(m_header.data() + 16, payload, std::min(length, kHeaderPayloadBytes));
    }

    const std::size_t blocks = MessageBlocks(length);
    std::vector<std::uint8_t> message(blocks * kBlockSize, 0);
    std::memcpy(message.data(), m_header.data(), kBlockSize);
    if (length > kHeaderPayloadBytes) {
        std::memcpy(message.data() + kBlockSize, payload + kHeaderPayloadBytes,
                    length - kHeaderPayloadBytes);
    }
    const std::size_t words = WordCount(length) + 4;
    StoreWord(message.data() + 4 * words, WordSum(message.data(), words));
    if (platform::LogEnabled(platform::LogArea::Link)) {
        LinkLog("request " + Hex(command) + ": " + std::to_string(length) +
                " payload bytes, value " + std::to_string(value));
    }

    for (std::size_t b = 0; b < blocks; ++b) {
        if (m_channel.ChannelWrite(message.data() + b * kBlockSize, kBlockSize) != kBlockSize) {
            return Set(LinkStatus::SendFailed);
        }
    }
    return m_lastStatus;
}

LinkStatus DeviceLink::CheckReply() {
    Set(LinkStatus::Running);
    if (m_channel.ReadBlock(m_block.data()) != kBlockSize) {
        return Set(LinkStatus::ReadFailed);
    }
    const std::uint32_t word = LoadWord(m_block.data());
    if (word == LoadWord(m_header.data())) {
        const bool checkMatches = LoadWord(m_block.data() + 4) == LoadWord(m_header.data() + 4);
        if (checkMatches && platform::LogEnabled(platform::LogArea::Link)) {
            // The first word is the result of most commands, and data for a few.
            const std::optional<std::uint32_t> first = ReplyResult();
            LinkLog("reply to " + Hex(word) + ": " + std::to_string(LoadWord(m_block.data() + 8)) +
                    " payload bytes" +
                    (first ? ", first word " + std::to_string(*first) : std::string()));
        }
        return Set(checkMatches ? LinkStatus::Ok : LinkStatus::BadReply);
    }
    if (!IsStatusWord(word)) {
        return Set(LinkStatus::UnexpectedBlock);
    }
    return m_lastStatus;
}

LinkStatus DeviceLink::CheckIdle() {
    Set(LinkStatus::Running);
    if (m_channel.ReadBlock(m_block.data()) != kBlockSize) {
        return Set(LinkStatus::ReadFailed);
    }
    const std::uint32_t word = LoadWord(m_block.data());
    if (!IsStatusWord(word)) {
        return Set(LinkStatus::UnexpectedBlock);
    }
    if (StateOf(word) == kStateIdle) {
        return Set(LinkStatus::Ok);
    }
    return m_lastStatus;
}

LinkStatus DeviceLink::WaitLoop(std::uint32_t timeoutMs, LinkStatus (DeviceLink::*check)()) {
    LinkStatus s = (this->*check)();
    if (s != LinkStatus::Running) {
        return s;
    }
    WaitBudget budget = WaitBudget::Growing(timeoutMs);
    for (;;) {
        s = (this->*check)();
        if (s != LinkStatus::Running) {
            return s;
        }
        if (budget.SleepAndCheck()) {
            return Set(LinkStatus::TimedOut);
        }
        s = (this->*check)();
        if (s != LinkStatus::Running) {
            return s;
        }
    }
}

LinkStatus DeviceLink::WaitReply(std::uint32_t timeoutMs) {
    return WaitLoop(timeoutMs, &DeviceLink::CheckReply);
}

LinkStatus DeviceLink::WaitIdle(std::uint32_t timeoutMs) {
    return WaitLoop(timeoutMs, &DeviceLink::CheckIdle);
}

LinkStatus DeviceLink::ReadReplyPayload(std::uint8_t* destination, std::size_t length) {
    if (LoadWord(m_block.data() + 8) != length) {
        return Set(LinkStatus::BadReply);
    }
    const std::size_t words = WordCount(length);
    const std::size_t blocks = (words + 5 + 15) / 16;
    std::vector<std::uint8_t> message(blocks * kBlockSize, 0);
    std::memcpy(message.data(), m_block.data(), kBlockSize);
    for (std::size_t b = 1; b < blocks; ++b) {
        if (m_channel.ReadBlock(message.data() + b * kBlockSize) != kBlockSize) {
            return Set(LinkStatus::BadReply);
        }
    }
    if (WordSum(message.data(), words + 4) != LoadWord(message.data() + 4 * (words + 4))) {
        return Set(LinkStatus::BadReply);
    }
    if (length > 0) {
        std::memcpy(destination, message.data() + 16, length);
    }
    return Set(LinkStatus::Ok);
}

LinkStatus DeviceLink::ArmDeadline(std::uint32_t sleepMs, std::uint32_t deadlineMs) {
    platform::SleepMs(sleepMs);
    m_deadlineStart = platform::TickCount();
    m_deadlineMs = deadlineMs;
    return Set(LinkStatus::Running);
}

LinkStatus DeviceLink::Poll() {
    const auto elapsed = static_cast<std::int32_t>(platform::TickCount() - m_deadlineStart);
    if (elapsed >= static_cast<std::int64_t>(m_deadlineMs)) {
        return Set(LinkStatus::TimedOut);
    }
    const LinkStatus s = CheckReply();
    // A device that refuses the command says so in its result word; a reply without a
    // payload has none to read.
    if (s == LinkStatus::Ok && LoadWord(m_block.data() + 8) >= 4 && ReplyWord(0) != 0) {
        return Set(LinkStatus::BadReply);
    }
    return s;
}

}  // namespace kemo
