// SPDX-License-Identifier: MIT
#include "RequestPayload.h"

#include <cstring>

#include "WireFormat.h"

namespace kemo {

// Both appenders grow the buffer first, then write at its old end.
void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    wire::StoreWord(out.data() + at, word);
}

void AppendString(std::vector<std::uint8_t>& out, std::string_view text) {
    const std::size_t at = out.size();
    out.resize(at + text.size() + 1, 0);
    // The resize has already zeroed the terminator, so empty text adds one NUL; its data() may be
    // null.
    if (!text.empty()) {
        std::memcpy(out.data() + at, text.data(), text.size());
    }
}

}  // namespace kemo
