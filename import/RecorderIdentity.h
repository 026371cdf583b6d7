// SPDX-License-Identifier: MIT
#pragma once

// Which recorder is attached, as far as it tells: its firmware name and the size of its
// built-in storage. The versions are left out, so that a firmware update does not make the
// same recorder a stranger whose recordings all look new.

#include <cstdint>
#include <string>

#include "link/LinkStatus.h"

namespace kemo::import {

struct RecorderIdentity {
    std::string firmwareName;  // UTF-8, undecodable bytes escaped as <HH>
    std::uint32_t systemTotalBytes = 0;

    // "NAME, N bytes of system storage": the identity in words, kept in the record.
    std::string Description() const;
    // A file name that no device text can turn into a path: the name's safe characters and
    // a hash of the whole identity, e.g. "KEMO_Recorder-0123456789abcdef".
    std::string RecordFileName() const;
};

// Asks the attached recorder (two one-shot requests).
LinkStatus ReadRecorderIdentity(RecorderIdentity& identity);

}  // namespace kemo::import
