// SPDX-License-Identifier: MIT
#pragma once

// A driver's installation file: which hardware ids it binds to and which module to load.
//
//   [Models]
//   "Description" = InstallSection, USB\VID_xxxx&PID_xxxx[, more ids]
//   [InstallSection.Service]
//   ServiceName = name
//   ServiceBinary = module file, relative to the installation file

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stack {

struct DriverPackage {
    std::string serviceName;
    std::filesystem::path module;
    std::vector<std::string> hardwareIds;  // upper case

    bool Matches(const std::string& hardwareId) const;
    // Vendor and product ids of the "USB\VID_xxxx&PID_xxxx" entries.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> UsbIds() const;
};

std::optional<DriverPackage> ReadDriverPackage(const std::filesystem::path& installationFile,
                                               std::string& whyNot);

}  // namespace stack
