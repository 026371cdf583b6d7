// SPDX-License-Identifier: MIT
#pragma once

// Reply payloads that open with a result word, sized as each command's reply is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "RecorderWire.h"
#include "ResultCodes.h"

namespace kemo::recorder {

inline std::vector<std::uint8_t> ResultPayload(std::uint32_t result, std::size_t length = 4) {
    std::vector<std::uint8_t> payload(std::max<std::size_t>(length, 4), 0);
    wire::StoreWord(payload.data(), result);
    return payload;
}

inline std::vector<std::uint8_t> ResultPayload(Result result, std::size_t length = 4) {
    return ResultPayload(ToWord(result), length);
}

// Payload bytes of the reply each command gets, so a forced result looks like a real one.
inline std::size_t ReplyPayloadBytes(std::uint8_t commandClass, std::uint8_t code) {
    if (commandClass == wire::kClassDevice) {
        switch (code) {
            case wire::kCodeDeviceInfo:
                return 68;
            case wire::kCodeDeviceState:
                return 36;
            default:
                return 4;
        }
    }
    if (commandClass == wire::kClassFileSystem) {
        switch (code) {
            case wire::kCodeDriveInfo:
                return 40;
            case wire::kCodeListing:
                return 12;
            case wire::kCodeUpload:
                return 8;
            default:
                return 4;
        }
    }
    return 4;
}

}  // namespace kemo::recorder
