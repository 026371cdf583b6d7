// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace kemo {

// The result of every facade call and protocol step.
enum class LinkStatus : std::int32_t {
    Ok = 0,
    SendFailed = 2,         // unknown class, a write failed, or the channel would not open
    ReadFailed = 3,         // a block or data read came back short
    FileError = 4,          // the PC file could not be opened or created, or is empty
    BadReply = 5,           // check word, length, checksum or the device's result refused it
    TimedOut = 8,           // a wait or a pending deadline ran out
    NotReady = 11,          // the device stayed busy through the ready wait
    BadMagic = 13,          // magic present but the protocol byte is wrong
    UnexpectedBlock = 14,   // neither the expected reply nor a status block
    NotInTransfer = 15,     // the device left transfer state during a transfer step
    ChecksumMismatch = 16,  // uploaded data does not match the device's checksum word
    Running = 17,           // still running: poll or continue
    Busy = 18,              // not sent: the program's channel is held by another request
};

constexpr std::int32_t ToInt(LinkStatus s) {
    return static_cast<std::int32_t>(s);
}

// A short English description for logs and the command-line tool; the UI uses its own texts.
std::string_view Describe(LinkStatus status);

}  // namespace kemo
