// SPDX-License-Identifier: MIT
#include "CommandContext.h"

#include "CommandLine.h"
#include "ExitStatus.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "tools/common/DeviceArguments.h"
#include "tools/common/RecorderHost.h"

namespace kemo::kemoctl {

CommandContext::CommandContext(std::string_view command, std::istream& in, std::ostream& out,
                               std::ostream& err, int codePage, bool stderrIsTerminal, bool quiet)
    : m_command(command),
      m_in(in),
      m_out(out),
      m_err(err),
      m_codePage(codePage),
      m_stderrIsTerminal(stderrIsTerminal),
      m_quiet(quiet) {}

void CommandContext::Note(std::string_view text) {
    if (!m_quiet) {
        m_err << "kemoctl: " << m_command << ": " << text << '\n';
    }
}

int CommandContext::Fail(std::string_view message) {
    m_err << "kemoctl: " << m_command << ": " << message << '\n';
    return kExitFailure;
}

int CommandContext::FailAbout(std::string_view subject, std::string_view message) {
    return Fail(Quoted(subject) + ": " + std::string(message));
}

int CommandContext::FailLink(std::string_view subject, LinkStatus status, RecorderSubject kind) {
    const std::string code = " (status " + std::to_string(ToInt(status)) + ")";
    switch (status) {
        case LinkStatus::FileError:
            if (const std::string problem = LinkFileProblem(); !problem.empty()) {
                return FailAbout(subject, problem + code);
            }
            break;
        case LinkStatus::BadReply:
            if (const auto result = LinkLastResult(); result && *result != 0) {
                return Fail(RecorderRefusal(*result, subject, kind) + " (result " +
                            std::to_string(*result) + ", status " + std::to_string(ToInt(status)) +
                            ")");
            }
            break;
        case LinkStatus::SendFailed:
        case LinkStatus::ReadFailed:
        case LinkStatus::TimedOut:
        case LinkStatus::NotReady:
        case LinkStatus::UnexpectedBlock:
        case LinkStatus::NotInTransfer:
            // Whatever the protocol step saw, a recorder that has gone is the reason.
            if (!LinkRecorderPresent()) {
                return FailAbout(subject, "the recorder is no longer attached" + code);
            }
            break;
        default:
            break;
    }
    return FailAbout(subject, std::string(Describe(status)) + code);
}

int CommandContext::UsageError(std::string_view message) {
    m_err << "kemoctl: " << m_command << ": " << message;
    if (const CommandEntry* command = FindCommand(m_command)) {
        m_err << "; usage: " << CommandUsageLine(*command);
    }
    m_err << '\n' << kTryHelp << '\n';
    return kExitUsage;
}

std::optional<std::string> CommandContext::ToWire(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) {
        // The bytes themselves would garble the terminal.
        Fail("a name on the command line is not valid UTF-8");
        return std::nullopt;
    }
    // The escapes are resolved before the code page conversion, because <HH> names a byte of the
    // device's text and not a character to convert.
    auto wire = ToDeviceText(HexAsEscapedBytes(utf8), m_codePage);
    if (!wire) {
        FailAbout(utf8, "the name cannot be written in the recorder's code page " +
                            std::to_string(m_codePage));
    }
    return wire;
}

std::optional<std::string> CommandContext::ToWirePath(std::string_view utf8) {
    auto wire = ToWire(utf8);
    // The length is judged on the wire text, since the converted name can have a different number
    // of bytes from the UTF-8 one.
    if (wire && !LinkPathFits(*wire)) {
        FailAbout(utf8, "the path is too long for a request to the recorder");
        return std::nullopt;
    }
    return wire;
}

std::optional<std::string> CommandContext::ToWireFolder(std::string_view utf8) {
    auto wire = ToWirePath(utf8);
    if (wire && !tools::EndsWithSeparator(utf8)) {
        wire->push_back('\\');
    }
    return wire;
}

bool CommandContext::Attach() {
    if (m_attached) {
        return true;
    }
    const LinkStatus status = LinkHandshake();
    if (status == LinkStatus::Ok) {
        m_attached = true;
        return true;
    }
    Fail(tools::AttachProblem(status));
    return false;
}

}  // namespace kemo::kemoctl
