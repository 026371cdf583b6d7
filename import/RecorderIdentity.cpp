// SPDX-License-Identifier: MIT
#include "RecorderIdentity.h"

#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/LinkTypes.h"

namespace kemo::import {
namespace {

// Reads a recorder's firmware name and system storage size over the link and derives from them a
// readable description and a record file name. ReadRecorderIdentity fills the struct only after
// both requests succeeded, so a failure leaves the caller's identity as it was. The same two
// values give the same file name, which is how a recorder's record is found again.
constexpr std::size_t kNamePartMax = 40;

// 64-bit FNV-1a. Its result is part of the record's file name, so a changed hash would no longer
// lead to existing records.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

std::string RecorderIdentity::Description() const {
    return firmwareName + ", " + std::to_string(systemTotalBytes) + " bytes of system storage";
}

std::string RecorderIdentity::RecordFileName() const {
    std::string name;
    for (const char c : firmwareName) {
        if (name.size() == kNamePartMax) {
            break;
        }
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.';
        name.push_back(plain ? c : '_');
    }
    if (name.empty() || name.front() == '.') {
        // Keeps the name part from being empty or making a hidden file: ".x" becomes "r.x".
        name.insert(name.begin(), 'r');
    }
    // Takes the full, unreplaced name, so names that look alike after the loop above still hash
    // differently. The zero byte keeps "A1" with 23 apart from "A" with 123.
    std::uint64_t hash = Fnv1a(firmwareName + '\0' + std::to_string(systemTotalBytes));
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    // Filled from the last digit back, lowest four bits first, which keeps leading zeros.
    for (auto it = hex.rbegin(); it != hex.rend(); ++it) {
        *it = kDigits[hash & 0x0F];
        hash >>= 4;
    }
    return name + '-' + hex + ".txt";
}

LinkStatus ReadRecorderIdentity(RecorderIdentity& identity) {
    DeviceInfo info;
    if (const LinkStatus status = LinkReadDeviceInfo(info); status != LinkStatus::Ok) {
        return status;
    }
    DriveInfo drive;
    if (const LinkStatus status = LinkReadDriveInfo(DeviceArea::System, drive);
        status != LinkStatus::Ok) {
        return status;
    }
    identity.firmwareName = EscapedBytesAsHex(FromDeviceName(info.FirmwareName()));
    // Device text: it goes into a line of the record and must stay on it.
    for (char& c : identity.firmwareName) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    identity.systemTotalBytes = drive.TotalBytes();
    return LinkStatus::Ok;
}

}  // namespace kemo::import
