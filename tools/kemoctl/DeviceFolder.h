// SPDX-License-Identifier: MIT
#pragma once

// One device folder's entries as the batch commands need them: names as the wire carries
// them, their kind and size. "." and ".." are never among them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/LinkStatus.h"

namespace kemo::kemoctl {

struct DeviceItem {
    std::string name;  // code-page bytes, as listed
    bool folder = false;
    std::uint32_t size = 0;
};

// The entries of wireFolder (ending in its separator). A damaged listing is BadReply.
LinkStatus ReadDeviceFolder(std::string_view wireFolder, std::vector<DeviceItem>& items);

// The entry of items that wireName names, as the recorder compares names.
const DeviceItem* FindDeviceItem(const std::vector<DeviceItem>& items, std::string_view wireName);

}  // namespace kemo::kemoctl
