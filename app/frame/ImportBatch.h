// SPDX-License-Identifier: MIT
#pragma once

// The frame's import of new recordings: what the attached recorder has that its import record
// does not, and the import of those one file at a time, in the scheduler's steps. Only the
// frame holds one, as it holds every other way to the recorder.

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "link/LinkStatus.h"

namespace kemo::import {
class ImportRecord;
class RecordingImport;
struct Recording;
}  // namespace kemo::import

namespace kemo::app {

class ImportBatch {
public:
    ImportBatch();
    ~ImportBatch();
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;

    // Asks the recorder (one-shot requests: its identity, then the listings of its recording
    // folders) what is new since the last import into the default folder. On a failure
    // Problem() may say what went wrong on the PC's side.
    LinkStatus Prepare();
    int Count() const;
    std::uint64_t TotalBytes() const;
    QString Destination() const;
    QString Problem() const { return m_problem; }

    // Starts the upload of recording `index`; Running, or why not.
    LinkStatus Begin(int index);
    // One chunk of it: Running, Ok once the recording is imported, or the failure.
    LinkStatus Continue(std::uint32_t& bytes);
    QString DevicePath(int index) const;  // as the user sees it
    QString PcFolder(int index) const;    // the folder it goes to
    QString PlacedPath() const;           // where the last one imported went
    int Imported() const { return m_imported; }

    // Forgets the recordings and the record.
    void Clear();

private:
    std::filesystem::path m_destination;
    std::unique_ptr<import::ImportRecord> m_record;
    std::vector<import::Recording> m_fresh;
    std::unique_ptr<import::RecordingImport> m_run;
    QString m_problem;
    int m_imported = 0;
};

}  // namespace kemo::app
