// SPDX-License-Identifier: MIT
#pragma once

// Finds the recordings below recording folders of the attached recorder: every file in them
// and in their sub-folders, read with one-shot listings.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "Recording.h"
#include "link/LinkStatus.h"

namespace kemo::import {

// A recording folder as UTF-8 (<HH> for device bytes), e.g. "D:\VOICE".
struct ScanFolder {
    std::string path;
    // A default folder that the recorder does not have is passed over; a folder the user
    // named must be there.
    bool mayBeMissing = false;
};

// C:\VOICE and D:\VOICE, each passed over where the recorder has none.
std::vector<ScanFolder> DefaultRecordingFolders();

struct ScanResult {
    LinkStatus status = LinkStatus::Ok;
    std::string failedFolder;  // the folder whose listing failed, UTF-8
    std::string problem;       // set when the failure is not the link's (a bad folder name)
    std::vector<Recording> recordings;  // in listing order, folder by folder
    std::size_t leftOut = 0;            // entries passed over for names the PC cannot hold
};

// Listings of sub-folders deeper than this are not asked for: a device cannot lead the scan
// on for ever.
inline constexpr int kMaxFolderDepth = 16;

ScanResult ScanRecordings(std::span<const ScanFolder> folders, int codePage);

}  // namespace kemo::import
