// SPDX-License-Identifier: MIT
#include "LinkStatus.h"

namespace kemo {

std::string_view Describe(LinkStatus status) {
    switch (status) {
        case LinkStatus::Ok:
            return "success";
        case LinkStatus::SendFailed:
            return "the request could not be sent (is the recorder attached?)";
        case LinkStatus::ReadFailed:
            return "the recorder did not answer";
        case LinkStatus::FileError:
            return "the PC file could not be opened, created or written, or it is empty";
        case LinkStatus::BadReply:
            return "the recorder refused the request or its reply was damaged";
        case LinkStatus::TimedOut:
            return "the recorder did not answer in time";
        case LinkStatus::NotReady:
            return "the recorder stayed busy";
        case LinkStatus::BadMagic:
            return "the recorder speaks another protocol version";
        case LinkStatus::UnexpectedBlock:
            return "the recorder sent an unexpected block";
        case LinkStatus::NotInTransfer:
            return "the recorder left the transfer";
        case LinkStatus::ChecksumMismatch:
            return "the received data does not match the recorder's checksum";
        case LinkStatus::Running:
            return "still running";
        case LinkStatus::Busy:
            return "not sent: another request holds the channel";
    }
    return "unknown link status";
}

}  // namespace kemo
