// SPDX-License-Identifier: MIT
#include "RecorderInterfaces.h"

#include <cstdint>

namespace kemo::test {

using namespace platform;

// Lists the present recorder interfaces by walking a device information set index by index, and
// opens one of the resulting paths as a shared read and write handle.
std::vector<std::string> RecorderInterfacePaths() {
    std::vector<std::string> paths;
    const DeviceInfoSet set =
        GetClassDevs(kKemoInterfaceClass, kDigcfPresent | kDigcfDeviceInterface);
    for (std::uint32_t i = 0;; ++i) {
        DeviceInterfaceData data;
        data.cbSize = sizeof data;
        if (!EnumDeviceInterfaces(set, kKemoInterfaceClass, i, &data)) {
            break;
        }
        std::uint32_t required = 0;
        // The first call passes no buffer and only fetches the size needed by the second, so its
        // result is not checked.
        GetDeviceInterfaceDetail(set, &data, nullptr, 0, &required);
        DeviceInterfaceDetail detail;
        detail.cbSize = kDeviceInterfaceDetailHeaderSize;
        // An interface whose detail cannot be fetched is left out, and the walk goes on.
        if (GetDeviceInterfaceDetail(set, &data, &detail, required, nullptr)) {
            paths.push_back(detail.devicePath);
        }
    }
    DestroyDeviceInfoList(set);
    return paths;
}

Handle OpenRecorderInterface(const std::string& path) {
    return CreateFile(path.c_str(), kGenericRead | kGenericWrite, kFileShareRead | kFileShareWrite,
                      kOpenExisting, kFileAttributeNormal);
}

}  // namespace kemo::test
