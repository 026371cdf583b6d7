// SPDX-License-Identifier: MIT
// import: copies the recordings the PC has not had yet from the recorder's recording folders
// (or the folders named), one line per file, then a summary. What came is kept in the
// recorder's import record, so that nothing comes twice.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "ExitStatus.h"
#include "ImportNotice.h"
#include "ImportOptions.h"
#include "ProgressBar.h"
#include "import/ImportFolders.h"
#include "import/ImportRecord.h"
#include "import/RecorderIdentity.h"
#include "import/RecordingImport.h"
#include "import/RecordingPlacement.h"
#include "import/RecordingScan.h"
#include "link/LinkFacade.h"
#include "tools/common/PendingRequest.h"

namespace kemo::kemoctl {
namespace {

namespace fs = std::filesystem;
using import::Recording;

// The window's size rule ("%d byte", "%d KB", "%d.%d MB", "%d.%d GB"), for any total.
std::string SizeText(std::uint64_t n) {
    constexpr std::uint64_t kKb = 1024;
    constexpr std::uint64_t kMb = kKb * 1024;
    constexpr std::uint64_t kGb = kMb * 1024;
    // The "%llu" format needs exactly unsigned long long, which uint64_t is not on every platform.
    const auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    char text[48];
    if (n < kKb) {
        std::snprintf(text, sizeof text, "%llu byte", u(n));
    } else if (n < kMb) {
        // Whole units only, rounded down: 1536 bytes gives "1 KB".
        std::snprintf(text, sizeof text, "%llu KB", u(n / kKb));
    } else if (n < kGb) {
        // The digit after the point is the remaining KB in tenths, rounded down. For 1572864
        // bytes, n / kKb is 1536, the remainder 512, and 512 * 10 / 1024 is 5, giving "1.5 MB".
        std::snprintf(text, sizeof text, "%llu.%llu MB", u(n / kMb),
                      u((n / kKb) % 1024 * 10 / 1024));
    } else {
        // The same rule one unit up: 2816 MB leaves a remainder of 768, and 7680 / 1024 is 7, so
        // 2.75 GB shows as "2.7 GB".
        std::snprintf(text, sizeof text, "%llu.%llu GB", u(n / kGb),
                      u((n / kMb) % 1024 * 10 / 1024));
    }
    return text;
}

// Zero takes the plural, as in "0 new recordings".
std::string CountText(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// Gives, for example, "3 new recordings, 1.5 MB, imported to DIR". The dry run and the real one
// share it and differ only in the verb.
std::string Summary(std::span<const Recording> recordings, std::string_view verb,
                    const fs::path& destination) {
    return CountText(recordings.size(), "new recording", "new recordings") + ", " +
           SizeText(import::TotalBytes(recordings)) + ", " + std::string(verb) + ' ' +
           destination.string();
}

// Drives one recording through run until the status is no longer Running, and leaves reporting a
// failure to RunImport. After Ok, the caller can ask run where the file was placed.
LinkStatus ImportOne(CommandContext& context, import::RecordingImport& run,
                     const Recording& recording) {
    LinkStatus status = run.Begin(recording);
    ProgressBar bar(context.Err(), context.ShowProgress(), recording.name);
    std::uint64_t received = 0;
    while (status == LinkStatus::Running) {
        bar.Show(received, recording.size);
        std::uint32_t step = 0;
        status = run.Continue(step);
        // Cut to the listed size, so a final step that reports more cannot push the bar past its
        // end.
        received = std::min<std::uint64_t>(recording.size, received + step);
    }
    if (status == LinkStatus::Ok) {
        bar.Show(recording.size, recording.size);
    }
    return status;
}

// y or yes, on a line of its own; anything else, and no answer at all, is no.
bool UserAgreesToDelete(CommandContext& context, std::size_t count) {
    // The question goes to the error stream, which keeps standard output to the result lines.
    context.Err() << "Delete the " << CountText(count, "recording", "recordings")
                  << " imported now from the recorder? [y/N] ";
    context.Err().flush();
    std::string answer;
    // At the end of input nobody has typed a newline, so one is written to close the prompt's
    // line.
    if (!std::getline(std::cin, answer)) {
        context.Err() << '\n';
        return false;
    }
    // The whole line must match: "YES" or "y " with a trailing blank counts as no.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

// Deletes from the recorder only what it is given, which is what this run has imported. Declining
// the question is a success, not a failure.
int DeleteImported(CommandContext& context, std::span<const Recording> imported, bool yes) {
    if (imported.empty()) {
        return kExitSuccess;
    }
    if (!yes && !UserAgreesToDelete(context, imported.size())) {
        context.Err() << "kemoctl: import: nothing deleted from the recorder\n";
        return kExitSuccess;
    }
    for (const Recording& recording : imported) {
        // The first failure ends the deleting. Earlier deletions stand, and each has already been
        // reported on its own line.
        if (const LinkStatus status = tools::FinishPending(LinkDeleteFile(recording.wirePath));
            status != LinkStatus::Ok) {
            return context.FailLink(recording.shownPath, status, RecorderSubject::File);
        }
        context.Out() << "deleted " << recording.shownPath << '\n';
    }
    return kExitSuccess;
}

}  // namespace

// Works in a fixed order: options and folder names, connection, the recorder's identity, its
// import record, the scan, and then the copying. Each stage needs the one before it, and a failure
// in any of them ends the command before later stages touch the PC or the recorder.
int RunImport(CommandContext& context, CommandArguments arguments) {
    const ImportOptionsParse parse = ParseImportOptions(arguments);
    if (!parse.options) {
        return context.UsageError(parse.error);
    }
    const ImportOptions& options = *parse.options;
    std::vector<import::ScanFolder> folders;
    for (const std::string& folder : options.folders) {
        // Used only as a check, so that a name that cannot be converted fails before attaching.
        // The folder is passed on as the user typed it.
        if (!context.ToWireFolder(folder)) {
            return kExitFailure;
        }
        folders.push_back({folder, false});
    }
    if (folders.empty()) {
        folders = import::DefaultRecordingFolders();
    }
    // Made absolute so that the printed paths and the notice do not depend on the current folder.
    const fs::path destination =
        options.destination ? fs::absolute(*options.destination) : import::DefaultImportFolder();

    if (!context.Attach()) {
        return kExitFailure;
    }
    import::RecorderIdentity identity;
    // The identity must come first because the record's file name is derived from it.
    if (const LinkStatus status = import::ReadRecorderIdentity(identity);
        status != LinkStatus::Ok) {
        return context.FailLink("recorder", status);
    }
    std::string reason;
    auto record = import::ImportRecord::Load(
        import::ImportRecordsFolder() / identity.RecordFileName(), identity.Description(), reason);
    if (!record) {
        return context.Fail(reason);
    }
    const import::ScanResult scan = import::ScanRecordings(folders, context.CodePage());
    if (scan.status != LinkStatus::Ok) {
        // When the scan supplies a text of its own, that is shown; otherwise the link status is
        // all there is to explain the failure.
        return scan.problem.empty()
                   ? context.FailLink(scan.failedFolder, scan.status, RecorderSubject::Folder)
                   : context.FailAbout(scan.failedFolder, scan.problem);
    }
    if (scan.leftOut > 0) {
        context.Err() << "kemoctl: import: " << CountText(scan.leftOut, "entry", "entries")
                      << " with names the PC cannot hold left out\n";
    }
    // From here on only recordings the record does not hold yet are considered, in the dry run as
    // well.
    const std::vector<Recording> fresh = import::NewRecordings(scan.recordings, *record);

    // Prints where each recording would go and returns before the import object exists, so no file
    // is copied, and neither the notice nor the deletion is reached.
    if (options.dryRun) {
        for (const Recording& recording : fresh) {
            const auto target =
                import::FreeName(import::RecordingFolder(destination, recording), recording.name);
            context.Out() << recording.shownPath << " -> "
                          << (target ? target->string() : std::string("(no free name)")) << '\n';
        }
        context.Out() << Summary(fresh, "would be imported to", destination) << '\n';
        return kExitSuccess;
    }

    import::RecordingImport run(destination, *record);
    // Grows only after a recording has come over whole. The summary, the notice and the deletion
    // all work from this list, so a recording that was skipped or failed is never offered for
    // deletion.
    std::vector<Recording> imported;
    int status = kExitSuccess;
    for (const Recording& recording : fresh) {
        const LinkStatus step = ImportOne(context, run, recording);
        // The first failure stops the run. The summary still tells how much came over, and the
        // return bypasses the deletion, so after an incomplete import everything remains on the
        // recorder.
        if (step != LinkStatus::Ok) {
            context.Out() << Summary(imported, "imported to", destination) << '\n';
            // A FileError can come with a more exact text from the import itself, which is then
            // preferred to the general link message.
            return step == LinkStatus::FileError && !run.Problem().empty()
                       ? context.FailAbout(recording.shownPath, run.Problem())
                       : context.FailLink(recording.shownPath, step, RecorderSubject::File);
        }
        context.Out() << recording.shownPath << " -> " << run.Placed().string() << '\n';
        imported.push_back(recording);
    }
    context.Out() << Summary(imported, "imported to", destination) << '\n';
    // Brings the result lines out before the notice is sent and before the question appears on the
    // other stream.
    context.Out().flush();
    if (options.notify && !imported.empty()) {
        SendImportNotice(imported.size(), destination);
    }
    // Comes last, once every new recording is on the PC. The exit status can change only here,
    // when a deletion fails.
    if (options.deleteAfter) {
        status = DeleteImported(context, imported, options.yes);
    }
    return status;
}

}  // namespace kemo::kemoctl
