// SPDX-License-Identifier: MIT
#pragma once

// What a command needs besides its arguments: where to write, how to report a failure in the
// tool's one-line form, the wire code page and the handshake that opens every device command.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "link/LinkStatus.h"
#include "tools/common/RecorderHost.h"

namespace kemo::kemoctl {

class CommandContext {
public:
    CommandContext(std::string_view command, std::string_view usageLine, std::ostream& out,
                   std::ostream& err, bool showProgress, int codePage);

    std::ostream& Out() { return m_out; }
    std::ostream& Err() { return m_err; }
    bool ShowProgress() const { return m_showProgress; }
    int CodePage() const { return m_codePage; }

    // "kemoctl: COMMAND: MESSAGE"; returns the failure exit status.
    int Fail(std::string_view message);
    // "kemoctl: COMMAND: 'SUBJECT': MESSAGE"
    int FailAbout(std::string_view subject, std::string_view message);
    // "kemoctl: COMMAND: 'SUBJECT': DESCRIPTION (status N)"; a refusal names the device's
    // result word, and a recorder that has gone is reported as such.
    int FailLink(std::string_view subject, LinkStatus status);
    // The message, then the command's usage line; returns the usage exit status.
    int UsageError(std::string_view message);

    // The wire form of a UTF-8 name, or nothing after a failure line naming it. <HH> stands
    // for the device byte HH, as ls shows bytes the code page cannot decode.
    std::optional<std::string> ToWire(std::string_view utf8);
    // The same for a device path, which must also fit a request.
    std::optional<std::string> ToWirePath(std::string_view utf8);
    // The same for a folder, ending in the backslash folder requests take.
    std::optional<std::string> ToWireFolder(std::string_view utf8);

    // The handshake every device command starts with; false after a failure line.
    bool Attach();

private:
    std::string m_command;
    std::string m_usageLine;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_showProgress;
    int m_codePage;
};

using tools::Quoted;

}  // namespace kemo::kemoctl
