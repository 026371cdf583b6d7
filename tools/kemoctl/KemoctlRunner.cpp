// SPDX-License-Identifier: MIT
#include "KemoctlRunner.h"

#include "CommandContext.h"
#include "CommandLine.h"
#include "ExitStatus.h"
#include "tools/common/LinkSession.h"
#include "tools/common/LocaleCodePage.h"
#include "tools/common/RecorderHost.h"

namespace kemo::kemoctl {

// Runs one command from parsing to exit status. A parse error, help or version returns before the
// host is started; otherwise the command runs inside a link session, and the trace is finished
// last. The command's status is returned, except that a failed trace turns success into failure.
int RunKemoctl(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
               std::ostream& err, bool stderrIsTerminal) {
    CommandLineParse parse = ParseCommandLine(arguments);
    if (!parse.commandLine) {
        err << "kemoctl: " << parse.error << '\n' << kTryHelp << '\n';
        return kExitUsage;
    }
    // A reference into parse, which has to live as long as the line is used.
    const CommandLine& line = *parse.commandLine;
    if (line.help) {
        out << (line.command != nullptr ? CommandUsageText(*line.command) : UsageText());
        return kExitSuccess;
    }
    if (line.version) {
        out << VersionText();
        return kExitSuccess;
    }

    // A code page on the command line wins over the environment's.
    const int codePage = line.codePage.value_or(tools::CodePageFromEnvironment());
    tools::RecorderHost host("kemoctl");
    if (!host.Start({line.emulatedRoot, line.traceFile, line.codePage}, codePage, err)) {
        return kExitFailure;
    }
    int status = kExitFailure;
    {
        // The inner scope ends the context and then the session before FinishTrace is called;
        // widening it would finish the trace with the session still open.
        const tools::LinkSession session;
        CommandContext context(line.command->name, in, out, err, codePage, stderrIsTerminal,
                               line.quiet);
        context.SetJson(line.json);
        context.SetReplaceExisting(line.replace);
        context.SetSkipExisting(line.skipExisting);
        context.SetRecursive(line.recursive);
        status = line.command->run(context, line.arguments);
    }
    // A failed command has already said why; its one line stays the only one.
    if (!host.FinishTrace() && status == kExitSuccess) {
        err << host.TraceFailure();
        return kExitFailure;
    }
    return status;
}

}  // namespace kemo::kemoctl
