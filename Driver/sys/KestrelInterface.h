// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Guid.h"

// The interface class under which kestrel offers every recorder; the program finds it by it.
inline constexpr platform::Guid kKestrelInterfaceClass{
    0xD13E0E98, 0x6E25, 0x4654, {0x9D, 0x11, 0x56, 0x1B, 0xEF, 0x9D, 0x28, 0xE4}};
