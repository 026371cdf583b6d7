// SPDX-License-Identifier: MIT
#pragma once

// The result word that opens every reply payload (the handshake's aside). Zero is success;
// the host needs only "zero or not", the values tell a trace reader why.

#include <cstdint>

namespace kemo::recorder {

enum class Result : std::uint32_t {
    Ok = 0,
    BadFrame = 1,        // check word, checksum, class or length did not hold
    UnknownCommand = 2,  // a valid frame with a code this recorder does not know
    BadParameter = 3,    // the payload is not what the command takes
    BadName = 4,         // a path or name that is refused (could leave its folder, too long)
    NotFound = 5,
    AlreadyExists = 6,
    FolderFull = 7,  // the folder already holds its 256 entries
    NotEmpty = 8,
    NoSpace = 9,
    NoCard = 10,  // D: asked for while no SD card is present
    Busy = 11,    // a request while an earlier one is still being carried out
    BadChecksum = 12,
    Overflow = 13,  // more download bytes than the receive buffer had room for
    StorageError = 14,
    WrongState = 15,  // a chunk request with no upload running
};

constexpr std::uint32_t ToWord(Result result) {
    return static_cast<std::uint32_t>(result);
}

}  // namespace kemo::recorder
