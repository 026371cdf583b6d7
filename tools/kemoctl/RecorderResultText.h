// SPDX-License-Identifier: MIT
#pragma once

// Why the recorder refused a request, in words, from the result word of its reply.

#include <cstdint>
#include <string>
#include <string_view>

namespace kemo::kemoctl {

// What the path of a failed request names: a missing one is told apart by it.
enum class RecorderSubject {
    File,      // an existing file (get, rm)
    Folder,    // an existing folder (ls, rmdir)
    Entry,     // an existing file or folder (mv)
    NewEntry,  // one to be made, whose folder must exist (put, mkdir)
    Other,     // an area or the device itself
};

// "CAUSE: SUBJECT", e.g. "no such file on the recorder: D:\X.WAV".
std::string RecorderRefusal(std::uint32_t result, std::string_view subject, RecorderSubject kind);

}  // namespace kemo::kemoctl
