// SPDX-License-Identifier: MIT
#pragma once

// Where a recording's PC copy goes and how it gets there: the recorder's folders below the
// recording folder are kept under the destination, per storage area ("D/2007/A.WAV"); the
// upload lands under a hidden name of ours in that folder, and only a complete, verified file
// is given the recording's name, or a numbered one when that name is taken: a PC file is
// never replaced.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "Recording.h"

namespace kemo::import {

// DESTINATION/C or DESTINATION/D, then the recording's folders.
std::filesystem::path RecordingFolder(const std::filesystem::path& destination,
                                      const Recording& recording);

// The first of NAME, "NAME (2)", "NAME (3)", ... that nothing in the folder has now.
std::optional<std::filesystem::path> FreeName(const std::filesystem::path& folder,
                                              const std::string& name);

// A hidden name of this process in the folder for the upload to write to; hidden files of
// processes that have ended are removed first.
std::filesystem::path StagingPath(const std::filesystem::path& folder);
bool IsStagingName(const std::string& fileName);

// The recording's date as the local time it stands for.
std::time_t LocalTimeOf(const RecordingDate& date);

// Gives the complete file at staging the recording's date and the recording's name in its
// folder, or the first numbered name that is free at that moment; the placed path, or
// nothing and a reason (the staging file is then removed).
std::optional<std::filesystem::path> PlaceRecording(const std::filesystem::path& staging,
                                                    const Recording& recording,
                                                    std::string& reason);

}  // namespace kemo::import
