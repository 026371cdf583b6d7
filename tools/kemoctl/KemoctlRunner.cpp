// SPDX-License-Identifier: MIT
#include "KemoctlRunner.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "CommandContext.h"
#include "CommandLine.h"
#include "ExitStatus.h"
#include "LinkSession.h"
#include "LocaleCodePage.h"
#include "link/ChannelTrace.h"
#include "link/DeviceText.h"
#include "platform/stack/DeviceRuntime.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"

namespace kemo::kemoctl {
namespace {

// DIR itself must be there: a mistyped folder is refused, not made. DIR/C is the recorder's
// built-in memory and always there; DIR/D is the SD card, present only when the user made it,
// so it is never created here.
bool PrepareEmulatedRoot(const std::filesystem::path& root, std::ostream& err) {
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        err << "kemoctl: " << Quoted(root.string()) << ": no such folder\n";
        return false;
    }
    std::filesystem::create_directories(root / "C", error);
    if (error) {
        err << "kemoctl: " << Quoted((root / "C").string()) << ": " << error.message() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int RunKemoctl(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
               std::ostream& err, bool stderrIsTerminal) {
    CommandLineParse parse = ParseCommandLine(arguments);
    if (!parse.commandLine) {
        err << "kemoctl: " << parse.error << '\n' << kTryHelp << '\n';
        return kExitUsage;
    }
    const CommandLine& line = *parse.commandLine;
    if (line.help) {
        out << (line.command != nullptr ? CommandUsageText(*line.command) : UsageText());
        return kExitSuccess;
    }
    if (line.version) {
        out << VersionText();
        return kExitSuccess;
    }

    const int codePage = line.codePage.value_or(CodePageFromEnvironment());
    SetWireCodePage(codePage);
    // The device stack comes up first: it loads the driver and finds attached recorders.
    stack::DeviceRuntime::Instance();

    // Declared in this order so they end in reverse: the link closes (and the trace sees it),
    // the trace stops and is written out, and only then does the recorder go away.
    std::optional<recorder::AttachedRecorder> attached;
    if (line.emulatedRoot) {
        if (!PrepareEmulatedRoot(*line.emulatedRoot, err)) {
            return kExitFailure;
        }
        attached.emplace(recorder::OpenRecorderConfig(*line.emulatedRoot, codePage));
    }
    std::ofstream traceFile;
    std::optional<ChannelTraceWriter> traceWriter;
    std::optional<ScopedChannelObserver> observing;
    if (line.traceFile) {
        traceFile.open(*line.traceFile, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!traceFile) {
            err << "kemoctl: " << Quoted(*line.traceFile) << ": cannot write the trace file\n";
            return kExitFailure;
        }
        traceWriter.emplace(traceFile);
        observing.emplace(*traceWriter);
    }

    int status = kExitFailure;
    {
        const LinkSession session;
        CommandContext context(line.command->name, in, out, err, codePage, stderrIsTerminal,
                               line.quiet);
        context.SetJson(line.json);
        context.SetReplaceExisting(line.replace);
        context.SetSkipExisting(line.skipExisting);
        context.SetRecursive(line.recursive);
        status = line.command->run(context, line.arguments);
    }
    observing.reset();
    if (traceFile.is_open()) {
        // Closed here rather than at the end of scope, so that a failing close is reported.
        traceFile.close();
        // A failed command has already said why; its one line stays the only one.
        if (!traceFile && status == kExitSuccess) {
            err << "kemoctl: " << Quoted(*line.traceFile) << ": writing the trace failed\n";
            return kExitFailure;
        }
    }
    return status;
}

}  // namespace kemo::kemoctl
