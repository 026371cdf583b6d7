// SPDX-License-Identifier: MIT
#pragma once

// What a command-line tool sets up before its first request to the recorder, the same way in
// every tool: the wire code page, the device stack, an emulated recorder when asked for, and
// the channel trace. Failures are one line on the error stream, prefixed with the tool's name.

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "RecorderOptions.h"
#include "link/ChannelTrace.h"
#include "link/LinkStatus.h"
#include "recorder/EmulatedRecorderInterface.h"

namespace kemo::tools {

class RecorderHost {
public:
    explicit RecorderHost(std::string_view toolName) : m_toolName(toolName) {}
    // The link must be closed before this ends, so that the trace sees the close.
    ~RecorderHost() = default;
    RecorderHost(const RecorderHost&) = delete;
    RecorderHost& operator=(const RecorderHost&) = delete;

    // False after a failure line.
    bool Start(const RecorderOptions& options, int codePage, std::ostream& err);
    // Stops the trace and writes it out; false when that failed.
    bool FinishTrace();
    // The failure line for a trace that could not be written.
    std::string TraceFailure() const;

private:
    std::string m_toolName;
    std::string m_tracePath;
    // Declared in this order so they end in reverse: the trace stops and is written out, and
    // only then does the recorder go away.
    std::optional<recorder::AttachedRecorder> m_attached;
    std::ofstream m_traceFile;
    std::optional<ChannelTraceWriter> m_traceWriter;
    std::optional<ScopedChannelObserver> m_observing;
};

// Why a handshake that did not return Ok found no recorder to use, as the tools say it: "no
// recorder attached", with the device stack's reason when it has one.
std::string AttachProblem(LinkStatus handshake);

// 'TEXT' as failure lines show a name.
std::string Quoted(std::string_view text);

}  // namespace kemo::tools
