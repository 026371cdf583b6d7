// SPDX-License-Identifier: MIT
#include "DeviceFolder.h"

#include <memory>
#include <span>

#include "link/LinkFacade.h"
#include "link/ListedNames.h"
#include "link/ListingFormat.h"

namespace kemo::kemoctl {

// Fetches one recorder folder's listing over the link, turns it into DeviceItems and finds entries
// among them by name. The output vector is cleared first and filled only after the listing has
// parsed, so a failed read leaves it empty. Dot entries are dropped, which keeps a caller that
// descends into subfolders from looping back into the same folder or its parent.
LinkStatus ReadDeviceFolder(std::string_view wireFolder, std::vector<DeviceItem>& items) {
    items.clear();
    // Too large for the stack: the buffer has room for a full folder.
    const auto listing = std::make_unique<ListingBuffer>();
    std::uint32_t count = 0;
    if (const LinkStatus status = LinkReadListing(wireFolder, count, *listing);
        status != LinkStatus::Ok) {
        return status;
    }
    std::vector<ListingRecord> records;
    // Only Malformed is turned into an error; with any other outcome the parsed records are used.
    if (ParseListing(std::span(listing->bytes.data(), listing->length), count, records) ==
        ListingParse::Malformed) {
        return LinkStatus::BadReply;
    }
    for (ListingRecord& record : records) {
        if (!IsDotEntry(record.name)) {
            items.push_back({std::move(record.name), record.IsFolder(), record.size});
        }
    }
    return LinkStatus::Ok;
}

// The result points into items, so it is valid only while that vector lives unchanged.
const DeviceItem* FindDeviceItem(const std::vector<DeviceItem>& items, std::string_view wireName) {
    for (const DeviceItem& item : items) {
        if (SameDeviceName(item.name, wireName)) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace kemo::kemoctl
