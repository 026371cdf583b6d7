// SPDX-License-Identifier: MIT
#pragma once

// The recorder's interfaces as a program finds and opens them through the device calls.

#include <string>
#include <vector>

#include "platform/DeviceInterfaces.h"

namespace kemo::test {

// The device paths of the present interfaces of the recorder's class, in their order.
std::vector<std::string> RecorderInterfacePaths();
// Opens an interface for reading and writing as the channel does; kInvalidHandle when refused.
platform::Handle OpenRecorderInterface(const std::string& path);

}  // namespace kemo::test
