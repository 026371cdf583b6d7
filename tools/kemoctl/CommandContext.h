// SPDX-License-Identifier: MIT
#pragma once

// What a command needs besides its arguments: where to write, how to report a failure in the
// tool's one-line form, the wire code page and the handshake that opens every device command.

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "RecorderResultText.h"
#include "link/LinkStatus.h"
#include "tools/common/RecorderHost.h"

namespace kemo::kemoctl {

class CommandContext {
public:
    // Progress bars are drawn on a terminal unless quiet; notes are written unless quiet.
    CommandContext(std::string_view command, std::istream& in, std::ostream& out, std::ostream& err,
                   int codePage, bool stderrIsTerminal, bool quiet);

    std::istream& In() { return m_in; }
    std::ostream& Out() { return m_out; }
    std::ostream& Err() { return m_err; }
    bool ShowProgress() const { return m_stderrIsTerminal && !m_quiet; }
    // --json: the command prints one JSON document on stdout instead of its lines.
    bool Json() const { return m_json; }
    void SetJson(bool json) { m_json = json; }
    int CodePage() const { return m_codePage; }
    // --replace: a target already there is replaced (for put also an entry its cut name lands
    // on); --skip-existing: it is kept and the others go; neither: the call is refused.
    bool ReplaceExisting() const { return m_replaceExisting; }
    void SetReplaceExisting(bool replace) { m_replaceExisting = replace; }
    bool SkipExisting() const { return m_skipExisting; }
    void SetSkipExisting(bool skip) { m_skipExisting = skip; }
    // -r: folders are copied with all they hold.
    bool Recursive() const { return m_recursive; }
    void SetRecursive(bool recursive) { m_recursive = recursive; }

    // "kemoctl: COMMAND: TEXT" on stderr, unless quiet: what a script need not see.
    void Note(std::string_view text);

    // "kemoctl: COMMAND: MESSAGE"; returns the failure exit status.
    int Fail(std::string_view message);
    // "kemoctl: COMMAND: 'SUBJECT': MESSAGE"
    int FailAbout(std::string_view subject, std::string_view message);
    // "kemoctl: COMMAND: 'SUBJECT': DESCRIPTION (status N)", and a recorder that has gone is
    // reported as such. A refusal says why in words, the numbers kept for a bug report:
    // "kemoctl: get: no such file on the recorder: D:\X.WAV (result 5, status 5)".
    int FailLink(std::string_view subject, LinkStatus status,
                 RecorderSubject kind = RecorderSubject::Other);
    // "kemoctl: COMMAND: MESSAGE; usage: USAGE LINE", then the line pointing to --help;
    // returns the usage exit status.
    int UsageError(std::string_view message);

    // The wire form of a UTF-8 name, or nothing after a failure line naming it. <HH> stands
    // for the device byte HH, as ls shows bytes the code page cannot decode.
    std::optional<std::string> ToWire(std::string_view utf8);
    // The same for a device path, which must also fit a request.
    std::optional<std::string> ToWirePath(std::string_view utf8);
    // The same for a folder, ending in the backslash folder requests take.
    std::optional<std::string> ToWireFolder(std::string_view utf8);

    // The handshake every device command starts with, made once; false after a failure line.
    bool Attach();

private:
    std::string m_command;
    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    int m_codePage;
    bool m_stderrIsTerminal;
    bool m_quiet;
    bool m_json = false;
    bool m_replaceExisting = false;
    bool m_skipExisting = false;
    bool m_recursive = false;
    bool m_attached = false;
};

using tools::Quoted;

}  // namespace kemo::kemoctl
