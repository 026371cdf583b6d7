// SPDX-License-Identifier: MIT
#include "LinkTypes.h"

#include <cstring>

namespace kemo {

// Takes the name from byte 4, ending at the first NUL or after 60 bytes.
std::string DeviceInfo::FirmwareName() const {
    const auto* name = reinterpret_cast<const char*>(bytes.data() + 4);
    return std::string(name, strnlen(name, bytes.size() - 4));
}

}  // namespace kemo
