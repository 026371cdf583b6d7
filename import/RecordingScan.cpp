// SPDX-License-Identifier: MIT
#include "RecordingScan.h"

#include <memory>

#include "PcNames.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListingFormat.h"

namespace kemo::import {
namespace {

// State shared by one whole scan: the recursion of ScanOne passes it down by reference, reuses the
// one listing buffer for each folder and appends to the one result. ScanRecordings owns both and
// keeps them alive until the walk returns.
struct Scan {
    int codePage;
    ListingBuffer& buffer;
    ScanResult& result;
};

// Returns false so that a caller can fail and leave in one statement. Recordings gathered earlier
// stay in the result, so a failed scan can still hold a partial list.
bool Fail(Scan& scan, const std::string& folder, LinkStatus status, std::string problem = {}) {
    scan.result.status = status;
    scan.result.failedFolder = folder;
    scan.result.problem = std::move(problem);
    return false;
}

// Lists one folder and walks into its sub-folders after it; false once a listing failed.
// A refused listing of a folder that may be missing ends the walk of that folder quietly.
bool ScanOne(Scan& scan, DeviceArea area, const std::string& wireFolder,
             const std::string& shownFolder, const std::vector<std::string>& pcFolders, int depth,
             bool mayBeMissing) {
    std::uint32_t count = 0;
    const LinkStatus status = LinkReadListing(wireFolder, count, scan.buffer);
    if (status != LinkStatus::Ok) {
        const auto result = LinkLastResult();
        // BadReply alone could also mean a damaged reply; only a non-zero result word shows that
        // the recorder refused the folder.
        if (mayBeMissing && status == LinkStatus::BadReply && result && *result != 0) {
            return true;
        }
        return Fail(scan, shownFolder, status);
    }
    std::vector<ListingRecord> records;
    const ListingParse parse =
        ParseListing(std::span(scan.buffer.bytes.data(), scan.buffer.length), count, records);
    if (parse == ListingParse::Malformed) {
        return Fail(scan, shownFolder, LinkStatus::BadReply, "the recorder sent a damaged listing");
    }
    // Records the parser dropped are the announced count less those delivered: 10 announced and 8
    // parsed adds 2.
    if (parse == ListingParse::LeftOut) {
        scan.result.leftOut += count - records.size();
    }
    // The names are copied and walked after the loop, because each listing below overwrites
    // scan.buffer. A folder's own files therefore come before those of its sub-folders.
    std::vector<std::pair<std::string, std::string>> subFolders;  // wire name, PC name
    for (const ListingRecord& record : records) {
        if (IsDotEntry(record.name)) {
            continue;
        }
        const std::string pcName = PcNameOf(record.name, scan.codePage);
        // A folder with an unusable name adds one to leftOut, however much lies below it, as it is
        // never listed.
        if (!IsPcSafeName(pcName)) {
            ++scan.result.leftOut;
            continue;
        }
        if (record.IsFolder()) {
            subFolders.emplace_back(record.name, pcName);
            continue;
        }
        Recording recording;
        recording.area = area;
        // The wire path keeps the recorder's own bytes, the shown path the PC spelling. Both
        // prefixes already end in a backslash.
        recording.wirePath = wireFolder + record.name;
        recording.shownPath = shownFolder + pcName;
        recording.folders = pcFolders;
        recording.name = pcName;
        recording.size = record.size;
        recording.date = {record.year, record.month,  record.day,
                          record.hour, record.minute, record.second};
        scan.result.recordings.push_back(std::move(recording));
    }
    // The named folder has depth 0, so files 16 levels below it are still taken; folders below
    // those are dropped without an error or a count.
    if (depth >= kMaxFolderDepth) {
        return true;
    }
    for (const auto& [wireName, pcName] : subFolders) {
        std::vector<std::string> below = pcFolders;
        below.push_back(pcName);
        if (!ScanOne(scan, area, wireFolder + wireName + '\\', shownFolder + pcName + '\\', below,
                     depth + 1, false)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<ScanFolder> DefaultRecordingFolders() {
    return {{"C:\\VOICE", true}, {"D:\\VOICE", true}};
}

ScanResult ScanRecordings(std::span<const ScanFolder> folders, int codePage) {
    ScanResult result;
    // Too large for the stack: room for a full folder.
    const auto buffer = std::make_unique<ListingBuffer>();
    Scan scan{codePage, *buffer, result};
    for (const ScanFolder& folder : folders) {
        std::string shown = folder.path;
        // The drive itself is kept: "D:\" and "D:" both become "D:", and the backslash added
        // further down makes either "D:\".
        while (shown.size() > 2 && shown.back() == '\\') {
            shown.pop_back();
        }
        const bool drive =
            shown.size() >= 2 && shown[1] == ':' &&
            (shown[0] == 'C' || shown[0] == 'c' || shown[0] == 'D' || shown[0] == 'd');
        // A third character other than a backslash is refused, as in "D:VOICE".
        if (!drive || (shown.size() > 2 && shown[2] != '\\')) {
            Fail(scan, folder.path, LinkStatus::SendFailed,
                 "not a recorder folder: it starts with C:\\ or D:\\");
            return result;
        }
        // Clearing this bit makes an ASCII letter upper case, 'd' (0x64) to 'D' (0x44), and leaves
        // a capital alone. The choice of area below compares with 'C' only.
        shown[0] = static_cast<char>(shown[0] & ~0x20);
        shown += '\\';
        const auto wire = ToDeviceText(HexAsEscapedBytes(shown), codePage);
        if (!wire || !LinkPathFits(*wire)) {
            Fail(scan, folder.path, LinkStatus::SendFailed,
                 wire ? "the path is too long for a request to the recorder"
                      : "the name cannot be written in the recorder's code page");
            return result;
        }
        const DeviceArea area = shown[0] == 'C' ? DeviceArea::System : DeviceArea::SdCard;
        // ScanOne has already recorded the failure; folders after this one are not tried.
        if (!ScanOne(scan, area, *wire, shown, {}, 0, folder.mayBeMissing)) {
            return result;
        }
    }
    return result;
}

}  // namespace kemo::import
