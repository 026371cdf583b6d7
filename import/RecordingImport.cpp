// SPDX-License-Identifier: MIT
#include "RecordingImport.h"

#include <set>
#include <system_error>

#include "RecordingPlacement.h"
#include "link/LinkFacade.h"

namespace kemo::import {

// Picks the recordings not yet imported and brings them over one at a time. Begin makes the folder
// and starts the upload into a staging file; repeated Continue calls move chunks until the link
// reports Ok, and that last call also has PlaceRecording give the file its final name and
// AddAndSave enter it in the record. Failures on the PC's side go through FailOnPc, which keeps
// the text for Problem() and returns FileError.
std::vector<Recording> NewRecordings(std::span<const Recording> recordings,
                                     const ImportRecord& record) {
    std::vector<Recording> fresh;
    std::set<std::string> seen;
    for (const Recording& recording : recordings) {
        // Folders named twice, or one inside another, list a recording more than once.
        if (!record.Contains(recording) && seen.insert(recording.shownPath).second) {
            fresh.push_back(recording);
        }
    }
    return fresh;
}

std::uint64_t TotalBytes(std::span<const Recording> recordings) {
    // Sizes have 32 bits, and two of 3,000,000,000 bytes already exceed that, so the sum has 64.
    std::uint64_t total = 0;
    for (const Recording& recording : recordings) {
        total += recording.size;
    }
    return total;
}

RecordingImport::RecordingImport(std::filesystem::path destination, ImportRecord& record)
    : m_destination(std::move(destination)), m_record(record) {}

LinkStatus RecordingImport::FailOnPc(std::string problem) {
    m_problem = std::move(problem);
    return LinkStatus::FileError;
}

LinkStatus RecordingImport::Begin(const Recording& recording) {
    // Continue needs the name, date and key later, so a copy is kept instead of a reference to the
    // caller's object.
    m_recording = recording;
    m_placed.clear();
    m_problem.clear();
    const std::filesystem::path folder = RecordingFolder(m_destination, recording);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return FailOnPc("cannot make the folder " + folder.string() + ": " + error.message());
    }
    // Staged in the folder the recording ends up in, so placing it is a change of name and not a
    // copy.
    m_staging = StagingPath(folder);
    const LinkStatus status = LinkBeginUpload(m_staging.string(), recording.wirePath);
    if (status == LinkStatus::FileError) {
        return FailOnPc("cannot write a file in " + folder.string());
    }
    return status;
}

LinkStatus RecordingImport::Continue(std::uint32_t& bytes) {
    const LinkStatus status = LinkContinueUpload(bytes);
    if (status == LinkStatus::FileError) {
        return FailOnPc("cannot write a file in " + m_staging.parent_path().string());
    }
    // Running leaves here too, as do failures of the link; only a completed upload goes on to be
    // placed.
    if (status != LinkStatus::Ok) {
        return status;
    }
    std::string reason;
    const auto placed = PlaceRecording(m_staging, m_recording, reason);
    if (!placed) {
        return FailOnPc("cannot put " + m_recording.name + " in " +
                        m_staging.parent_path().string() + ": " + reason);
    }
    // Recorded only after the file is in place: a stop between the two steps makes the recording
    // come again, while the other order could leave an entry without a file.
    if (!m_record.AddAndSave(m_recording, reason)) {
        // Not in the record, not imported: a copy left here would come again beside itself.
        std::error_code ignored;
        std::filesystem::remove(*placed, ignored);
        return FailOnPc(reason);
    }
    m_placed = *placed;
    return LinkStatus::Ok;
}

}  // namespace kemo::import
