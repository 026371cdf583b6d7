// SPDX-License-Identifier: MIT
// ls: one line per entry of a folder, "d|- SIZE YYYY-MM-DD HH:MM:SS NAME", or with --json one
// document listing them. A byte of a name that the code page cannot decode is shown as <HH>,
// the form device paths take it back in.
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Commands.h"
#include "ExitStatus.h"
#include "JsonWriter.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListingFormat.h"
#include "tools/common/DeviceArguments.h"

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

// {"name": ..., "type": "file", "size": BYTES, "modified": "2007-07-17T09:05:03+09:00"}; a time
// that does not exist is null.
void WriteJsonEntry(JsonWriter& json, const ListingRecord& record, int codePage) {
    json.BeginObject();
    WriteJsonName(json, "name", record.name, codePage);
    json.Key("type")
        .String(record.IsFolder() ? "folder" : "file")
        .Key("size")
        .Number(record.IsFolder() ? 0 : record.size)
        .Key("modified");
    const std::string modified = IsoLocalTime(record.year, record.month, record.day, record.hour,
                                              record.minute, record.second);
    if (modified.empty()) {
        json.Null();
    } else {
        json.String(modified);
    }
    json.EndObject();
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
        return context.FailLink(folder, status, RecorderSubject::Folder);
    }
    return PrintListing(context, folder, std::span(listing->bytes.data(), listing->length), count);
}

int PrintListing(CommandContext& context, std::string_view folder,
                 std::span<const std::uint8_t> listing, std::uint32_t count) {
    std::vector<ListingRecord> records;
    const ListingParse parse = ParseListing(listing, count, records);
    if (parse == ListingParse::Malformed) {
        return context.FailAbout(folder, "the recorder sent a damaged listing");
    }
    // A name that could leave its folder or garble the terminal is left out; the others are
    // listed, and the count says how many are missing.
    std::size_t unsafe = parse == ListingParse::LeftOut ? count - records.size() : 0;
    JsonWriter json;
    json.BeginObject().Key("folder").String(folder).Key("entries").BeginArray();
    for (const ListingRecord& record : records) {
        if (IsDotEntry(record.name)) {
            continue;
        }
        const std::string name = EscapedBytesAsHex(FromDeviceName(record.name, context.CodePage()));
        if (!tools::IsBareName(name)) {
            ++unsafe;
            continue;
        }
        if (context.Json()) {
            WriteJsonEntry(json, record, context.CodePage());
        } else {
            context.Out() << EntryLine(record, name) << '\n';
        }
    }
    if (context.Json()) {
        const std::size_t missing = parse == ListingParse::Cut ? count - records.size() : 0;
        json.EndArray().Key("left_out").Number(unsafe + missing).EndObject();
        context.Out() << json.Text();
    }
    int status = kExitSuccess;
    if (unsafe > 0) {
        status = context.FailAbout(
            folder, unsafe == 1 ? "1 entry with an unsafe name left out"
                                : std::to_string(unsafe) + " entries with unsafe names left out");
    }
    if (parse == ListingParse::Cut) {
        // The count includes "." and "..", as the records do.
        status = context.FailAbout(folder, "the recorder announced " + std::to_string(count) +
                                               " entries but the listing carries only " +
                                               std::to_string(records.size()));
    }
    return status;
}

}  // namespace kemo::kemoctl
