// SPDX-License-Identifier: MIT
// ls: one line per entry of a folder, "d|- SIZE YYYY-MM-DD HH:MM:SS NAME". A byte of a name
// that the code page cannot decode is shown as <HH>, the form device paths take it back in.
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Commands.h"
#include "DeviceArguments.h"
#include "ExitStatus.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListingFormat.h"

namespace kemo::kemoctl {
namespace {

std::string EntryLine(const ListingRecord& record, std::string_view utf8Name) {
    char date[32];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u:%02u",
                  static_cast<unsigned>(record.year), static_cast<unsigned>(record.month),
                  static_cast<unsigned>(record.day), static_cast<unsigned>(record.hour),
                  static_cast<unsigned>(record.minute), static_cast<unsigned>(record.second));
    std::string line = record.IsFolder() ? "d " : "- ";
    line += record.IsFolder() ? "0" : std::to_string(record.size);
    line += ' ';
    line += date;
    line += ' ';
    line += utf8Name;
    return line;
}

}  // namespace

int RunLs(CommandContext& context, CommandArguments arguments) {
    const std::string& folder = arguments[0];
    const auto wireFolder = context.ToWireFolder(folder);
    if (!wireFolder) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    // Too large for the stack: the buffer has room for a full folder.
    const auto listing = std::make_unique<ListingBuffer>();
    std::uint32_t count = 0;
    if (const LinkStatus status = LinkReadListing(*wireFolder, count, *listing);
        status != LinkStatus::Ok) {
        return context.FailLink(folder, status);
    }
    std::vector<ListingRecord> records;
    const ListingParse parse =
        ParseListing(std::span(listing->bytes.data(), listing->length), count, records);
    if (parse == ListingParse::Malformed) {
        return context.FailAbout(folder, "the recorder sent a damaged or unsafe listing");
    }
    // Every name is checked before any line is written, so one unsafe name withholds the
    // whole listing and none reaches the terminal with a control character.
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const ListingRecord& record : records) {
        if (IsDotEntry(record.name)) {
            continue;
        }
        const std::string name = EscapedBytesAsHex(FromDeviceName(record.name, context.CodePage()));
        if (!IsBareName(name)) {
            return context.FailAbout(folder, "the recorder listed an unsafe name");
        }
        lines.push_back(EntryLine(record, name));
    }
    for (const std::string& line : lines) {
        context.Out() << line << '\n';
    }
    if (parse == ListingParse::Cut) {
        // The count includes "." and "..", as the records do.
        return context.FailAbout(folder, "the recorder announced " + std::to_string(count) +
                                             " entries but the listing carries only " +
                                             std::to_string(records.size()));
    }
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
