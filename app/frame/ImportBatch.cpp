// SPDX-License-Identifier: MIT
#include "ImportBatch.h"

#include "import/ImportFolders.h"
#include "import/ImportRecord.h"
#include "import/RecorderIdentity.h"
#include "import/Recording.h"
#include "import/RecordingImport.h"
#include "import/RecordingPlacement.h"
#include "import/RecordingScan.h"
#include "link/DeviceText.h"

namespace kemo::app {

// Finds the recordings that the import record does not list yet and imports them one by one.
// Prepare has to succeed first: it fills m_record and m_fresh, and the indexes given to Begin,
// DevicePath and PcFolder are positions in m_fresh. Begin then starts one recording and Continue
// is called until it stops answering Running.
ImportBatch::ImportBatch() = default;
// Defined here because destroying the members needs the complete import types, which the header
// only declares.
ImportBatch::~ImportBatch() = default;

// Works in locals and fills m_record and m_fresh only after the scan succeeded, so a failed
// Prepare leaves Count() at 0 and Begin refusing.
LinkStatus ImportBatch::Prepare() {
    Clear();
    m_destination = import::DefaultImportFolder();
    import::RecorderIdentity identity;
    if (const LinkStatus status = import::ReadRecorderIdentity(identity);
        status != LinkStatus::Ok) {
        return status;
    }
    std::string reason;
    auto record = import::ImportRecord::Load(
        import::ImportRecordsFolder() / identity.RecordFileName(), identity.Description(), reason);
    if (!record) {
        m_problem = QString::fromStdString(reason);
        return LinkStatus::FileError;
    }
    const auto folders = import::DefaultRecordingFolders();
    const import::ScanResult scan = import::ScanRecordings(folders, WireCodePage());
    if (scan.status != LinkStatus::Ok) {
        return scan.status;
    }
    m_record = std::make_unique<import::ImportRecord>(std::move(*record));
    m_fresh = import::NewRecordings(scan.recordings, *m_record);
    return LinkStatus::Ok;
}

int ImportBatch::Count() const {
    return static_cast<int>(m_fresh.size());
}

std::uint64_t ImportBatch::TotalBytes() const {
    return import::TotalBytes(m_fresh);
}

QString ImportBatch::Destination() const {
    return QString::fromStdString(m_destination.string());
}

LinkStatus ImportBatch::Begin(int index) {
    // With three recordings the indexes 0 to 2 pass; 3 or -1 is refused.
    if (!m_record || index < 0 || index >= Count()) {
        return LinkStatus::FileError;
    }
    // One import object serves the whole batch; later calls reuse it.
    if (!m_run) {
        m_run = std::make_unique<import::RecordingImport>(m_destination, *m_record);
    }
    const LinkStatus status = m_run->Begin(m_fresh[static_cast<std::size_t>(index)]);
    m_problem = QString::fromStdString(m_run->Problem());
    return status;
}

LinkStatus ImportBatch::Continue(std::uint32_t& bytes) {
    // Zeroed first, so a call without a run reports no progress.
    bytes = 0;
    if (!m_run) {
        return LinkStatus::FileError;
    }
    const LinkStatus status = m_run->Continue(bytes);
    m_problem = QString::fromStdString(m_run->Problem());
    if (status == LinkStatus::Ok) {
        ++m_imported;
    }
    return status;
}

QString ImportBatch::DevicePath(int index) const {
    if (index < 0 || index >= Count()) {
        return QString();
    }
    return QString::fromStdString(m_fresh[static_cast<std::size_t>(index)].shownPath);
}

QString ImportBatch::PcFolder(int index) const {
    if (index < 0 || index >= Count()) {
        return QString();
    }
    return QString::fromStdString(
        import::RecordingFolder(m_destination, m_fresh[static_cast<std::size_t>(index)]).string());
}

QString ImportBatch::PlacedPath() const {
    return m_run ? QString::fromStdString(m_run->Placed().string()) : QString();
}

void ImportBatch::Clear() {
    // The run goes before the record it was built with. m_destination is kept.
    m_run.reset();
    m_fresh.clear();
    m_record.reset();
    m_problem.clear();
    m_imported = 0;
}

}  // namespace kemo::app
