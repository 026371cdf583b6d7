// SPDX-License-Identifier: MIT
#pragma once

// The import of one recording at a time, in steps, so that a command-line loop and the
// window's timer drive it alike. A recording counts as imported only once its upload is
// complete, the recorder's checksum matched, the file is in place under its name and date,
// and the record says so; a failure at any point leaves neither a partial file nor an entry.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "ImportRecord.h"
#include "Recording.h"
#include "link/LinkStatus.h"

namespace kemo::import {

// The recordings the record does not hold, each once, in the order given.
std::vector<Recording> NewRecordings(std::span<const Recording> recordings,
                                     const ImportRecord& record);
std::uint64_t TotalBytes(std::span<const Recording> recordings);

class RecordingImport {
public:
    // Both outlive this object; record is written after every recording that comes.
    RecordingImport(std::filesystem::path destination, ImportRecord& record);

    // Makes the recording's folder and starts its upload: Running, or why not (FileError
    // with Problem() for the PC side).
    LinkStatus Begin(const Recording& recording);
    // Moves one chunk: Running, Ok once the recording is imported (Placed() says where), or
    // the failure. Call only after Begin gave Running, and stop after the first other result.
    LinkStatus Continue(std::uint32_t& bytes);

    const std::filesystem::path& Placed() const { return m_placed; }
    // What went wrong on the PC's side, for a FileError.
    const std::string& Problem() const { return m_problem; }

private:
    LinkStatus FailOnPc(std::string problem);

    std::filesystem::path m_destination;
    ImportRecord& m_record;
    Recording m_recording;
    std::filesystem::path m_staging;
    std::filesystem::path m_placed;
    std::string m_problem;
};

}  // namespace kemo::import
