// SPDX-License-Identifier: MIT
#include "Guid.h"

#include <cstdio>

namespace platform {

// Formats a Guid as braced lower-case hex; the result is 38 characters, so the 40-byte buffer
// holds it with its terminator.
std::string ToString(const Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.data1,
                  g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                  g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

}  // namespace platform
