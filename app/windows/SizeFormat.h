// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

namespace kemo::app {

// "1023 byte", "1 KB", "1.9 MB", "1.0 GB": truncated, one decimal that is not rounded.
QString FormatSize(std::uint64_t bytes);
// 7 when the name contains "mp3" in any letter case, else 0.
int IconIndexForName(const QString& name);
// The version code of the running system: this one answers as a current system does.
int WindowsVersionCode();

}  // namespace kemo::app
