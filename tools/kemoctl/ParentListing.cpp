// SPDX-License-Identifier: MIT
#include "ParentListing.h"

#include <memory>
#include <span>

#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListingFormat.h"
#include "link/NameShortening.h"

namespace kemo::kemoctl {

// Splits wire paths into folder and last name, and lists the folders above an entry. The folder
// part keeps its final separator and is empty for a path without one. ListParentFolder walks that
// part from the top down, reading each folder through ListFolder, and returns the names in the
// last.
std::string_view FolderPart(std::string_view wirePath) {
    const std::string_view path = WithoutTrailingSeparators(wirePath);
    const std::size_t separator = LastSeparator(path);
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
}

// What remains after the folder part, so "\A\B\" gives "B" and a path without a separator gives
// itself.
std::string_view LastName(std::string_view wirePath) {
    const std::string_view path = WithoutTrailingSeparators(wirePath);
    return path.substr(FolderPart(path).size());
}

namespace {

// Nothing means the folder could not be read; an empty vector means it has no entries. A listing
// that is incomplete but not malformed still gives the names it has.
std::optional<std::vector<std::string>> ListFolder(std::string_view folder) {
    const auto listing = std::make_unique<ListingBuffer>();
    std::uint32_t count = 0;
    if (LinkReadListing(folder, count, *listing) != LinkStatus::Ok) {
        return std::nullopt;
    }
    std::vector<ListingRecord> records;
    if (ParseListing(std::span(listing->bytes.data(), listing->length), count, records) ==
        ListingParse::Malformed) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (ListingRecord& record : records) {
        if (!IsDotEntry(record.name)) {
            names.push_back(std::move(record.name));
        }
    }
    return names;
}

}  // namespace

std::optional<std::vector<std::string>> ListParentFolder(std::string_view wirePath) {
    const std::string_view folder = FolderPart(wirePath);
    if (folder.empty()) {
        return std::nullopt;
    }
    // Every folder on the way down, so that each listed name of the path goes back as listed.
    std::optional<std::vector<std::string>> names;
    // For "\A\B\" this lists "\", "\A\" and "\A\B\"; each result replaces the one before, so the
    // direct parent's names remain.
    for (std::size_t i = 0; i < folder.size();) {
        if (folder[i] == '\\') {
            names = ListFolder(folder.substr(0, i + 1));
            if (!names) {
                return std::nullopt;
            }
        }
        // Steps over a two-byte character whole: in code pages such as Shift-JIS its second byte
        // can be 0x5C, which would pass for a separator.
        i += IsLeadByte(static_cast<unsigned char>(folder[i])) && i + 1 < folder.size() ? 2 : 1;
    }
    return names;
}

}  // namespace kemo::kemoctl
