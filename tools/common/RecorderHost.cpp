// SPDX-License-Identifier: MIT
#include "RecorderHost.h"

#include <filesystem>
#include <system_error>

#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "platform/stack/DeviceRuntime.h"
#include "recorder/RecorderConfig.h"

namespace kemo::tools {
namespace {

// DIR itself must be there: a mistyped folder is refused, not made. DIR/C is the recorder's
// built-in memory and always there; DIR/D is the SD card, present only when the user made it,
// so it is never created here.
bool PrepareEmulatedRoot(std::string_view toolName, const std::filesystem::path& root,
                         std::ostream& err) {
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        err << toolName << ": " << Quoted(root.string()) << ": no such folder\n";
        return false;
    }
    std::filesystem::create_directories(root / "C", error);
    if (error) {
        err << toolName << ": " << Quoted((root / "C").string()) << ": " << error.message() << '\n';
        return false;
    }
    return true;
}

}  // namespace

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

bool RecorderHost::Start(const RecorderOptions& options, int codePage, std::ostream& err) {
    SetWireCodePage(codePage);
    // The device stack comes up first: it loads the driver and finds attached recorders.
    stack::DeviceRuntime::Instance();
    if (options.emulatedRoot) {
        if (!PrepareEmulatedRoot(m_toolName, *options.emulatedRoot, err)) {
            return false;
        }
        std::string problem;
        m_attached.emplace(recorder::OpenRecorderConfig(*options.emulatedRoot, codePage, &problem));
        if (!problem.empty()) {
            // The recorder still works this time; the user learns why it will ask again.
            err << m_toolName << ": " << problem << '\n';
        }
    }
    if (options.traceFile) {
        m_tracePath = *options.traceFile;
        m_traceFile.open(m_tracePath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!m_traceFile) {
            err << m_toolName << ": " << Quoted(m_tracePath) << ": cannot write the trace file\n";
            return false;
        }
        m_traceWriter.emplace(m_traceFile);
        m_observing.emplace(*m_traceWriter);
    }
    return true;
}

bool RecorderHost::FinishTrace() {
    m_observing.reset();
    if (!m_traceFile.is_open()) {
        return true;
    }
    // Closed here rather than at the end of scope, so that a failing close is reported.
    m_traceFile.close();
    return static_cast<bool>(m_traceFile);
}

std::string RecorderHost::TraceFailure() const {
    return m_toolName + ": " + Quoted(m_tracePath) + ": writing the trace failed\n";
}

std::string AttachProblem(LinkStatus handshake) {
    if (handshake == LinkStatus::SendFailed || !LinkRecorderPresent()) {
        // The channel would not open: nothing of the recorder's class is present, or a
        // recorder is there but cannot be used.
        const stack::DeviceRuntime& runtime = stack::DeviceRuntime::Instance();
        if (const std::string problem = runtime.RecorderProblem(); !problem.empty()) {
            return "no recorder attached that can be used: " + problem;
        }
        if (!runtime.DriverProblem().empty()) {
            return "no recorder attached: " + runtime.DriverProblem();
        }
        return "no recorder attached";
    }
    return "no recorder attached that completes the handshake: " +
           std::string(Describe(handshake)) + " (status " + std::to_string(ToInt(handshake)) + ")";
}

}  // namespace kemo::tools
