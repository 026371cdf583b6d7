// SPDX-License-Identifier: MIT
// put FILE... FOLDER and put -r: every file and folder is planned first, against what the
// recorder holds, so that a refusal changes nothing; then the folders are made and the files
// sent, one progress line each.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Commands.h"
#include "DeviceFolder.h"
#include "ExitStatus.h"
#include "FileTransfer.h"
#include "RecorderResultText.h"
#include "TransferBatch.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListedNames.h"
#include "tools/common/DeviceArguments.h"
#include "tools/common/PendingRequest.h"

namespace kemo::kemoctl {
namespace {

namespace fs = std::filesystem;

struct PlannedFile {
    std::string pcPath;
    std::string shown;  // the device path as the user writes it
    std::string wirePath;
    std::uint32_t size = 0;
};

struct PlannedFolder {
    std::string shown;
    std::string wire;  // without its trailing separator, as a folder request takes it
};

// A device folder the plan puts names into: what is there, and what the call adds.
struct TargetFolder {
    std::string shown;  // ends in a backslash
    std::string wire;   // ends in a backslash
    std::vector<DeviceItem> items;
    std::vector<std::string> newNames;  // wire names
    std::vector<std::string> newShown;
};

class PutPlanner {
public:
    PutPlanner(CommandContext& context, TransferBatch& batch)
        : m_context(context), m_batch(batch) {}

    // Adds a PC file or (with -r) folder to the folder at index target; false after a failure
    // line when the recorder could not be read.
    bool Add(const fs::path& pcPath, std::size_t target) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(pcPath, error);
        const std::string shownPc = pcPath.string();
        if (error || !fs::exists(status)) {
            m_batch.LeaveOut(shownPc, "no such file");
            return true;
        }
        if (fs::is_symlink(status)) {
            // A named link is what the user asked for; one met inside a folder is not followed.
            const fs::file_status followed = fs::status(pcPath, error);
            if (m_depth > 0 || error || !fs::is_regular_file(followed)) {
                m_batch.LeaveOut(shownPc, "a link; a folder copy never follows links");
                return true;
            }
            return AddFile(pcPath, target);
        }
        if (fs::is_directory(status)) {
            if (!m_context.Recursive()) {
                m_batch.LeaveOut(shownPc, "a folder (-r copies folders)");
                return true;
            }
            return AddFolder(pcPath, target);
        }
        if (!fs::is_regular_file(status)) {
            m_batch.LeaveOut(shownPc, "not a regular file");
            return true;
        }
        return AddFile(pcPath, target);
    }

    // The folder a plan starts from, as the user named it: it must be there.
    bool AddTarget(const std::string& named, const std::string& wire) {
        const std::string shown = tools::EndsWithSeparator(named) ? named : named + "\\";
        TargetFolder folder{shown, wire, {}, {}, {}};
        if (const LinkStatus status = ReadDeviceFolder(wire, folder.items);
            status != LinkStatus::Ok) {
            m_context.FailLink(named, status, RecorderSubject::Folder);
            return false;
        }
        m_targets.push_back(std::move(folder));
        return true;
    }

    // Two new names of one folder that the recorder stores as one entry: refused, since the
    // second file would silently take the first one's place.
    bool FindClashes() {
        for (const TargetFolder& folder : m_targets) {
            for (const CutNameClash& clash :
                 FindCutNameClashes(folder.newNames, m_context.CodePage())) {
                m_context.Fail(
                    Quoted(folder.newShown[clash.names[0]]) + " and " +
                    Quoted(folder.newShown[clash.names[1]]) + " would both be stored as " +
                    Quoted(folder.shown + ShownName(clash.storedName)) + "; nothing was copied");
                return true;
            }
        }
        return false;
    }

    const std::vector<PlannedFolder>& Folders() const { return m_folders; }
    const std::vector<PlannedFile>& Files() const { return m_files; }

private:
    std::string ShownName(std::string_view wireName) const {
        return EscapedBytesAsHex(FromDeviceName(wireName, m_context.CodePage()));
    }

    // The wire form of a PC name, or nothing after leaving the entry out.
    std::optional<std::string> WireName(const fs::path& pcPath) {
        const std::string name = pcPath.filename().string();
        if (!IsValidUtf8(name) || !tools::IsBareName(name)) {
            m_batch.LeaveOut(pcPath.string(), "the recorder cannot hold this name");
            return std::nullopt;
        }
        auto wire = ToDeviceText(name, m_context.CodePage());
        if (!wire) {
            m_batch.LeaveOut(pcPath.string(),
                             "the name cannot be written in the recorder's code page " +
                                 std::to_string(m_context.CodePage()));
        }
        return wire;
    }

    // The entry already there that wireName lands on, itself or once cut to 38 characters.
    const DeviceItem* Existing(const TargetFolder& folder, const std::string& wireName) const {
        if (const DeviceItem* same = FindDeviceItem(folder.items, wireName)) {
            return same;
        }
        std::vector<std::string> names;
        for (const DeviceItem& item : folder.items) {
            names.push_back(item.name);
        }
        const auto taken = EntryTheCutNameTakes(wireName, names, m_context.CodePage());
        return taken ? FindDeviceItem(folder.items, *taken) : nullptr;
    }

    bool AddFile(const fs::path& pcPath, std::size_t target) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(pcPath, error);
        if (error) {
            m_batch.LeaveOut(pcPath.string(), error.message());
            return true;
        }
        if (size == 0) {
            m_batch.LeaveOut(pcPath.string(), "empty; the recorder cannot store an empty file");
            return true;
        }
        if (size > 0xFFFFFFFFu) {
            m_batch.LeaveOut(pcPath.string(), "larger than the recorder can take (4 GiB)");
            return true;
        }
        const auto wireName = WireName(pcPath);
        if (!wireName) {
            return true;
        }
        TargetFolder& folder = m_targets[target];
        const std::string shown = folder.shown + pcPath.filename().string();
        if (const DeviceItem* existing = Existing(folder, *wireName)) {
            const std::string there = folder.shown + ShownName(existing->name);
            if (existing->folder) {
                m_batch.LeaveOut(pcPath.string(),
                                 "a folder " + Quoted(there) + " is on the recorder in its place");
                return true;
            }
            if (!m_batch.TakeExisting(there)) {
                return true;
            }
        }
        folder.newNames.push_back(*wireName);
        folder.newShown.push_back(shown);
        m_files.push_back(
            {pcPath.string(), shown, folder.wire + *wireName, static_cast<std::uint32_t>(size)});
        return true;
    }

    bool AddFolder(const fs::path& pcPath, std::size_t target) {
        const auto wireName = WireName(pcPath);
        if (!wireName) {
            return true;
        }
        TargetFolder sub;
        {
            const TargetFolder& parent = m_targets[target];
            sub.shown = parent.shown + pcPath.filename().string() + "\\";
            sub.wire = parent.wire + *wireName + "\\";
            if (const DeviceItem* existing = Existing(parent, *wireName)) {
                if (!existing->folder) {
                    m_batch.LeaveOut(pcPath.string(),
                                     "a file " + Quoted(parent.shown + ShownName(existing->name)) +
                                         " is on the recorder in its place");
                    return true;
                }
                // Folders merge, as in the window: what they hold is compared file by file.
                sub.wire = parent.wire + existing->name + "\\";
                if (const LinkStatus status = ReadDeviceFolder(sub.wire, sub.items);
                    status != LinkStatus::Ok) {
                    m_context.FailLink(sub.shown, status, RecorderSubject::Folder);
                    return false;
                }
            } else {
                m_folders.push_back({sub.shown, sub.wire.substr(0, sub.wire.size() - 1)});
            }
        }
        m_targets.push_back(std::move(sub));
        const std::size_t index = m_targets.size() - 1;
        std::error_code error;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(pcPath, error), end; !error && it != end;
             it.increment(error)) {
            entries.push_back(it->path());
        }
        if (error) {
            m_batch.LeaveOut(pcPath.string(), error.message());
            return true;
        }
        std::sort(entries.begin(), entries.end());
        ++m_depth;
        for (const fs::path& entry : entries) {
            if (!Add(entry, index)) {
                return false;
            }
        }
        --m_depth;
        return true;
    }

    CommandContext& m_context;
    TransferBatch& m_batch;
    std::vector<TargetFolder> m_targets;  // grows while planning: indices, not references
    std::vector<PlannedFolder> m_folders;
    std::vector<PlannedFile> m_files;
    int m_depth = 0;
};

// The path of a source as given, so that its last part is the name it takes on the recorder.
fs::path NamedPath(const std::string& source) {
    std::string path = source;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const fs::path named(path);
    // "." and ".." stand for the folder of that name.
    if (named.filename() == "." || named.filename() == "..") {
        return fs::absolute(named).lexically_normal().parent_path();
    }
    return named;
}

}  // namespace

int RunPutBatch(CommandContext& context, CommandArguments arguments) {
    const std::string& target = arguments.back();
    const CommandArguments sources = arguments.first(arguments.size() - 1);
    if (std::find(sources.begin(), sources.end(), "-") != sources.end()) {
        return context.UsageError("'-' (standard input) goes to one named device file");
    }
    const auto wireTarget = context.ToWireFolder(target);
    if (!wireTarget) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    TransferBatch batch(context, "sent");
    PutPlanner planner(context, batch);
    if (!planner.AddTarget(target, *wireTarget)) {
        return kExitFailure;
    }
    for (const std::string& source : sources) {
        if (!planner.Add(NamedPath(source), 0)) {
            return kExitFailure;
        }
    }
    if (planner.FindClashes()) {
        return kExitFailure;
    }
    if (batch.HasRefusals()) {
        return batch.RefuseExisting();
    }
    for (const PlannedFolder& folder : planner.Folders()) {
        if (const LinkStatus status = tools::FinishPending(LinkMakeFolder(folder.wire));
            status != LinkStatus::Ok) {
            context.FailLink(folder.shown, status, RecorderSubject::NewEntry);
            return batch.Finish(true);
        }
    }
    const std::vector<PlannedFile>& files = planner.Files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PlannedFile& file = files[i];
        if (const LinkStatus status = SendFile(context, file.pcPath, file.wirePath, file.size,
                                               batch.ProgressLabel(file.shown, i, files.size()));
            status != LinkStatus::Ok) {
            context.FailLink(file.shown, status, RecorderSubject::NewEntry);
            return batch.Finish(true);
        }
        batch.Moved(file.size);
    }
    return batch.Finish(false);
}

}  // namespace kemo::kemoctl
