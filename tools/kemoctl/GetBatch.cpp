// SPDX-License-Identifier: MIT
// get DEVICEFILE... PCFOLDER and get -r: every file and folder is planned first, against what
// the PC holds, so that a refusal changes nothing; then the folders are made and the files
// received, one progress line each. A name the recorder sends becomes a PC name only when it
// cannot leave the folder it belongs to.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Commands.h"
#include "DeviceFolder.h"
#include "ExitStatus.h"
#include "FileTransfer.h"
#include "ParentListing.h"
#include "RecorderResultText.h"
#include "TransferBatch.h"
#include "link/DeviceText.h"
#include "tools/common/DeviceArguments.h"

namespace kemo::kemoctl {
namespace {

namespace fs = std::filesystem;

// One file to receive, under its three names: one for messages, one in the recorder's own bytes
// for the request, and one for where it lands on the PC.
struct PlannedFile {
    std::string shown;  // the device path as the user writes it
    std::string wirePath;
    fs::path pcPath;
};

// Builds the plan for RunGetBatch by walking the sources depth first. It reads the recorder and
// looks at the PC but creates nothing there; the results are the two lists and whatever the batch
// has noted. In both adding methods, true means planning may go on, even if the item was left out,
// and false means the recorder could not be read and the whole command must stop.
class GetPlanner {
public:
    GetPlanner(CommandContext& context, TransferBatch& batch)
        : m_context(context), m_batch(batch) {}

    // A device path the user named, into the PC folder; false after a failure line when the
    // recorder could not be read.
    bool AddSource(const std::string& shown, const std::string& wirePath, const fs::path& into) {
        const std::string_view folder = FolderPart(wirePath);
        if (folder.empty() || LastName(wirePath).empty()) {
            m_batch.LeaveOut(shown, "name a file or folder inside an area");
            return true;
        }
        std::vector<DeviceItem> items;
        // The parent folder's listing is read rather than the path itself, because it tells
        // whether the source is a file or a folder and gives its name as the recorder lists it.
        if (const LinkStatus status = ReadDeviceFolder(folder, items); status != LinkStatus::Ok) {
            m_context.FailLink(shown, status, RecorderSubject::NewEntry);
            return false;
        }
        const DeviceItem* item = FindDeviceItem(items, LastName(wirePath));
        if (item == nullptr) {
            m_batch.LeaveOut(shown, "no such file or folder on the recorder");
            return true;
        }
        std::string shownPath = shown;
        // Subfolder names are joined with a backslash later, so trailing separators go first:
        // "C:\VOICE\" becomes "C:\VOICE", and an entry A in it shows as "C:\VOICE\A".
        while (tools::EndsWithSeparator(shownPath)) {
            shownPath.pop_back();
        }
        return AddItem(*item, std::string(folder), shownPath, into);
    }

    // Parents stand before their subfolders, since each is added before its contents are visited.
    // The caller relies on this order, as it makes one folder level at a time.
    const std::vector<fs::path>& Folders() const { return m_folders; }
    const std::vector<PlannedFile>& Files() const { return m_files; }

private:
    // item of the device folder wireFolder, shown as shown, into the PC folder into.
    bool AddItem(const DeviceItem& item, const std::string& wireFolder, const std::string& shown,
                 const fs::path& into) {
        // The PC name is checked after conversion, because the converted form is what gets joined
        // to the folder path below.
        const std::string name = EscapedBytesAsHex(FromDeviceName(item.name, m_context.CodePage()));
        if (!tools::IsBareName(name)) {
            m_batch.LeaveOut(shown, "a name that could leave its folder on the PC");
            return true;
        }
        const fs::path pcPath = into / name;
        std::error_code error;
        // Links are not followed, so a symbolic link on the PC counts as neither a regular file
        // nor a folder and the item is left out, even if the link leads to one of the right kind.
        const fs::file_status status = fs::symlink_status(pcPath, error);
        const bool exists = !error && fs::exists(status);
        if (!item.folder) {
            if (exists && !fs::is_regular_file(status)) {
                m_batch.LeaveOut(
                    shown, Quoted(pcPath.string()) + " is on the PC in its place and is no file");
                return true;
            }
            // The batch decides about a file that is already there. On false this file is not
            // planned, but the walk continues, so that all such files are known before anything is
            // received.
            if (exists && !m_batch.TakeExisting(pcPath.string())) {
                return true;
            }
            // Built from the listed name, not from what the user typed, so the request carries the
            // recorder's own bytes.
            m_files.push_back({shown, wireFolder + item.name, pcPath});
            return true;
        }
        if (!m_context.Recursive()) {
            m_batch.LeaveOut(shown, "a folder (-r copies folders)");
            return true;
        }
        if (exists && !fs::is_directory(status)) {
            m_batch.LeaveOut(
                shown, Quoted(pcPath.string()) + " is on the PC in its place and is no folder");
            return true;
        }
        // A folder already on the PC is merged into: its contents are still planned, but it needs
        // no making.
        if (!exists) {
            m_folders.push_back(pcPath);
        }
        // ReadDeviceFolder wants the trailing separator, and the inner entries' wire paths are
        // built on it too.
        const std::string wireSub = wireFolder + item.name + "\\";
        std::vector<DeviceItem> items;
        if (const LinkStatus read = ReadDeviceFolder(wireSub, items); read != LinkStatus::Ok) {
            m_context.FailLink(shown, read, RecorderSubject::Folder);
            return false;
        }
        for (const DeviceItem& inner : items) {
            const std::string innerShown =
                shown + "\\" + EscapedBytesAsHex(FromDeviceName(inner.name, m_context.CodePage()));
            // Each level keeps its own vector of items, so the recursion does not disturb the one
            // being looped over here.
            if (!AddItem(inner, wireSub, innerShown, pcPath)) {
                return false;
            }
        }
        return true;
    }

    // Both are references, so the context and the batch must outlive the planner.
    CommandContext& m_context;
    TransferBatch& m_batch;
    std::vector<fs::path> m_folders;
    std::vector<PlannedFile> m_files;
};

}  // namespace

// Checks what it can on the PC, then attaches, plans all sources, and only then writes. The last
// argument is the target and everything before it a source. The target folder must exist already;
// it is not created here.
int RunGetBatch(CommandContext& context, CommandArguments arguments) {
    const fs::path target = arguments.back();
    const CommandArguments sources = arguments.first(arguments.size() - 1);
    std::error_code error;
    if (arguments.back() == "-" || !fs::is_directory(target, error)) {
        return context.FailAbout(arguments.back(), "no such folder on the PC");
    }
    // All the paths are converted before attaching, so one bad path stops the command early. Entry
    // i belongs to sources[i].
    std::vector<std::string> wirePaths;
    for (const std::string& source : sources) {
        auto wire = context.ToWirePath(source);
        if (!wire) {
            return kExitFailure;
        }
        wirePaths.push_back(std::move(*wire));
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    TransferBatch batch(context, "received");
    GetPlanner planner(context, batch);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!planner.AddSource(sources[i], wirePaths[i], target)) {
            return kExitFailure;
        }
    }
    // Asked only after every source is planned, so the refusal covers them all and comes before
    // the first folder is made.
    if (batch.HasRefusals()) {
        return batch.RefuseExisting();
    }
    for (const fs::path& folder : planner.Folders()) {
        // A false result without an error means the folder is there already, for example because
        // the same source was named twice; that is no failure.
        if (!fs::create_directory(folder, error) && error) {
            context.FailAbout(folder.string(), "cannot make the folder: " + error.message());
            return batch.Finish(true);
        }
    }
    const std::vector<PlannedFile>& files = planner.Files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PlannedFile& file = files[i];
        std::uint64_t bytes = 0;
        if (const LinkStatus status =
                ReceiveFile(context, file.pcPath.string(), file.wirePath,
                            batch.ProgressLabel(file.shown, i, files.size()), bytes);
            status != LinkStatus::Ok) {
            context.FailLink(file.shown, status, RecorderSubject::File);
            // The first failure ends the batch. Files received before it stay on the PC and have
            // been counted by Moved.
            return batch.Finish(true);
        }
        batch.Moved(bytes);
    }
    return batch.Finish(false);
}

}  // namespace kemo::kemoctl
