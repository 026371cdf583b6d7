// SPDX-License-Identifier: MIT
#include "PendingCommands.h"

#include <string_view>
#include <system_error>

#include "PayloadReader.h"
#include "RecorderWire.h"

namespace kemo::recorder {
namespace fs = std::filesystem;
namespace {

// Runs the slow file-system commands in two steps. PreparePendingAction parses the payload, checks
// it against storage and fills a PendingAction; PerformPendingAction later works from that action
// alone, without the payload, and makes the change. Storage can change between the two, so the
// second step repeats some checks and reports file-system errors as StorageError. The order of the
// checks decides which Result comes back when several would apply.
Result ParsePath(PayloadReader& reader, WireText& text, DevicePath& path) {
    std::string_view wirePath;
    if (!reader.Text(wirePath)) {
        return Result::BadParameter;
    }
    return ParseDevicePath(wirePath, text, path);
}

Result PrepareFormat(PayloadReader& reader, const RecorderStorage& storage, PendingAction& action) {
    std::uint32_t area = 0;
    std::uint32_t value = 0;
    std::string_view label;
    // All three fields must be present, and area is limited to 0 or 1 before it is cast to Area.
    if (!reader.Word(area) || !reader.Word(value) || !reader.Text(label) || area > 1) {
        return Result::BadParameter;
    }
    action.area = static_cast<Area>(area);
    if (!storage.HasArea(action.area)) {
        // Only D can be missing as a card; a missing C folder is a storage failure.
        return action.area == Area::D ? Result::NoCard : Result::StorageError;
    }
    return Result::Ok;
}

Result PrepareMakeFolder(PayloadReader& reader, const RecorderStorage& storage, WireText& text,
                         PendingAction& action) {
    DevicePath path;
    fs::path parent;
    if (const Result r = ParsePath(reader, text, path); r != Result::Ok) {
        return r;
    }
    if (const Result r = storage.LocateParent(path, parent); r != Result::Ok) {
        return r;
    }
    const LocatedEntry existing = storage.FindInFolder(parent, path.names.back());
    // An existing folder counts as success. This comes before the name and the folder limit are
    // checked, because nothing will be created.
    if (existing.kind == EntryKind::Folder) {
        action.alreadyDone = true;
        return Result::Ok;
    }
    if (existing.kind != EntryKind::Missing) {
        return Result::AlreadyExists;
    }
    if (!IsCreatableName(path.names.back())) {
        return Result::BadName;
    }
    if (RecorderStorage::EntryCount(parent) >= kMaxFolderEntries) {
        return Result::FolderFull;
    }
    // Nothing was found under that name, so existing.path is the path to create.
    action.target = existing.path;
    return Result::Ok;
}

Result PrepareDeleteFolder(PayloadReader& reader, const RecorderStorage& storage, WireText& text,
                           PendingAction& action) {
    std::uint32_t flag = 0;
    if (!reader.Word(flag) || flag > 1) {
        return Result::BadParameter;
    }
    DevicePath path;
    LocatedEntry entry;
    if (const Result r = ParsePath(reader, text, path); r != Result::Ok) {
        return r;
    }
    if (path.IsRoot()) {
        return Result::BadName;  // an area is emptied by format, never removed
    }
    if (const Result r = storage.Locate(path, entry); r != Result::Ok) {
        return r;
    }
    if (entry.kind != EntryKind::Folder) {
        return Result::NotFound;
    }
    action.withContents = flag == 1;
    // Only a request without contents needs an empty folder; with flag 1 the entries are not
    // counted here.
    if (!action.withContents && RecorderStorage::EntryCount(entry.path) != 0) {
        return Result::NotEmpty;
    }
    action.target = entry.path;
    return Result::Ok;
}

Result PrepareRename(PayloadReader& reader, const RecorderStorage& storage, WireText& text,
                     PendingAction& action) {
    DevicePath path;
    std::string_view wireNewName;
    std::string newName;
    LocatedEntry entry;
    // The payload holds the path first and the new name second, and the reader only moves forward,
    // so the two reads must keep this order.
    if (const Result r = ParsePath(reader, text, path); r != Result::Ok) {
        return r;
    }
    if (!reader.Text(wireNewName)) {
        return Result::BadParameter;
    }
    if (const Result r = CheckEntryName(wireNewName, text, newName); r != Result::Ok) {
        return r;
    }
    if (!IsCreatableName(newName)) {
        return Result::BadName;
    }
    if (path.IsRoot()) {
        return Result::BadName;
    }
    if (const Result r = storage.Locate(path, entry); r != Result::Ok) {
        return r;
    }
    // Files and folders can both be renamed; an entry of another kind is reported as if it were
    // not there.
    if (entry.kind != EntryKind::File && entry.kind != EntryKind::Folder) {
        return Result::NotFound;
    }
    const fs::path parent = entry.path.parent_path();
    // The entry itself under another case of its name is no clash: that is a case change.
    const LocatedEntry clash = storage.FindInFolder(parent, newName);
    if (clash.kind != EntryKind::Missing && clash.path != entry.path) {
        return Result::AlreadyExists;
    }
    action.target = entry.path;
    // Only the last name changes, so the entry stays in the folder it is in.
    action.renamedTo = parent / fs::path(newName);
    return Result::Ok;
}

Result PrepareDeleteFile(PayloadReader& reader, const RecorderStorage& storage, WireText& text,
                         PendingAction& action) {
    DevicePath path;
    LocatedEntry entry;
    if (const Result r = ParsePath(reader, text, path); r != Result::Ok) {
        return r;
    }
    if (const Result r = storage.Locate(path, entry); r != Result::Ok) {
        return r;
    }
    if (entry.kind != EntryKind::File) {
        return Result::NotFound;
    }
    action.target = entry.path;
    return Result::Ok;
}

// Removes what is inside the folder but keeps the folder itself. It stops at the first entry that
// cannot be removed, so some entries may already be gone when it returns StorageError.
Result EmptyFolder(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (removeError) {
            return Result::StorageError;
        }
    }
    // A failed iteration step ends the loop just as reaching the end does; ec tells the two apart.
    return ec ? Result::StorageError : Result::Ok;
}

}  // namespace

bool IsPendingCommand(std::uint8_t code) {
    return code == wire::kCodeFormat || code == wire::kCodeMakeFolder ||
           code == wire::kCodeDeleteFolder || code == wire::kCodeRename ||
           code == wire::kCodeDeleteFile;
}

// The action is meaningful only after Result::Ok. Its kind is set before the checks run, and a
// failing check can leave other fields filled in, such as the area of a format refused with
// NoCard.
Result PreparePendingAction(std::uint8_t code, std::span<const std::uint8_t> payload,
                            const RecorderStorage& storage, WireText& text, PendingAction& action) {
    PayloadReader reader(payload);
    // Starting from the defaults keeps alreadyDone, withContents or a path from an earlier use of
    // the same object out of this one.
    action = PendingAction{};
    switch (code) {
        case wire::kCodeFormat:
            action.kind = PendingKind::Format;
            return PrepareFormat(reader, storage, action);
        case wire::kCodeMakeFolder:
            action.kind = PendingKind::MakeFolder;
            return PrepareMakeFolder(reader, storage, text, action);
        case wire::kCodeDeleteFolder:
            action.kind = PendingKind::DeleteFolder;
            return PrepareDeleteFolder(reader, storage, text, action);
        case wire::kCodeRename:
            action.kind = PendingKind::Rename;
            return PrepareRename(reader, storage, text, action);
        case wire::kCodeDeleteFile:
            action.kind = PendingKind::DeleteFile;
            return PrepareDeleteFile(reader, storage, text, action);
        default:
            return Result::UnknownCommand;
    }
}

Result PerformPendingAction(const PendingAction& action, RecorderStorage& storage) {
    std::error_code ec;
    switch (action.kind) {
        case PendingKind::Format:
            // The area is looked up again because it may have gone since the request was accepted.
            if (!storage.HasArea(action.area)) {
                return action.area == Area::D ? Result::NoCard : Result::StorageError;
            }
            // Called before the emptying starts, so it takes effect even when EmptyFolder fails
            // halfway.
            storage.ForgetUsedBytes(storage.AreaFolder(action.area));
            return EmptyFolder(storage.AreaFolder(action.area));
        case PendingKind::MakeFolder:
            // The folder was there when the request was checked, so there is nothing to create.
            if (action.alreadyDone) {
                return Result::Ok;
            }
            fs::create_directory(action.target, ec);
            break;
        case PendingKind::DeleteFolder:
            if (RecorderStorage::KindOf(action.target) != EntryKind::Folder) {
                return Result::NotFound;
            }
            storage.ForgetUsedBytes(action.target);
            if (action.withContents) {
                fs::remove_all(action.target, ec);
            } else {
                fs::remove(action.target, ec);  // fails on a folder that filled up meanwhile
            }
            break;
        case PendingKind::Rename:
            fs::rename(action.target, action.renamedTo, ec);
            break;
        case PendingKind::DeleteFile:
            if (RecorderStorage::KindOf(action.target) != EntryKind::File) {
                return Result::NotFound;
            }
            {
                std::error_code sizeError;
                // The size has to be read before the removal, since afterwards there is no file to
                // ask.
                const auto size = fs::file_size(action.target, sizeError);
                fs::remove(action.target, ec);
                // The change from the old size to 0 is passed on only when both the size and the
                // removal succeeded. Otherwise the amount is not known, and ForgetUsedBytes is
                // called instead.
                if (!ec && !sizeError) {
                    storage.NoteFileSize(action.target, size, 0);
                } else {
                    storage.ForgetUsedBytes(action.target);
                }
            }
            break;
    }
    // Cases that leave the switch by break have put their outcome in ec.
    return ec ? Result::StorageError : Result::Ok;
}

}  // namespace kemo::recorder
