// SPDX-License-Identifier: MIT
#include "TransferBatch.h"

#include "ExitStatus.h"

namespace kemo::kemoctl {
namespace {

// Keeps the tally of a copy command and words its outcome. During planning, TakeExisting and
// LeaveOut record the entries that will not be moved; during the transfer, Moved counts those that
// were. The caller then ends with RefuseExisting, when existing targets forbid the whole call, or
// with Finish, which sums up what happened and picks the exit status.
std::string Files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

TransferBatch::TransferBatch(CommandContext& context, std::string verb)
    : m_context(context), m_verb(std::move(verb)) {}

// True tells the caller to go on and overwrite. On false the file must not be sent: it has been
// either counted as kept or remembered for RefuseExisting.
bool TransferBatch::TakeExisting(const std::string& shownTarget) {
    if (m_context.ReplaceExisting()) {
        return true;
    }
    if (m_context.SkipExisting()) {
        ++m_kept;
    } else {
        m_existing.push_back(shownTarget);
    }
    return false;
}

int TransferBatch::RefuseExisting() {
    // Needs at least one remembered target, since front() of an empty list is undefined. With
    // three of them the message names the first and adds "and 2 more".
    std::string message = "already there: " + Quoted(m_existing.front());
    if (m_existing.size() > 1) {
        message += " and " + std::to_string(m_existing.size() - 1) + " more";
    }
    return m_context.Fail(message +
                          "; nothing was copied (--replace replaces, --skip-existing keeps)");
}

void TransferBatch::LeaveOut(const std::string& shown, const std::string& reason) {
    m_leftOut.push_back(Quoted(shown) + ": " + reason);
}

void TransferBatch::Moved(std::uint64_t bytes) {
    ++m_moved;
    m_bytes += bytes;
}

std::string TransferBatch::ProgressLabel(const std::string& shownName, std::size_t index,
                                         std::size_t count) const {
    return std::to_string(index + 1) + "/" + std::to_string(count) + " " + shownName;
}

int TransferBatch::Finish(bool failed) {
    for (const std::string& line : m_leftOut) {
        m_context.Fail("left out " + line);
    }
    std::string summary =
        Files(m_moved) + " " + m_verb + " (" + std::to_string(m_bytes) + " bytes)";
    if (m_kept > 0) {
        summary += ", " + Files(m_kept) + " already there kept";
    }
    if (!m_leftOut.empty()) {
        summary += ", " + std::to_string(m_leftOut.size()) + " left out";
    }
    m_context.Note(summary);
    // An entry left out makes the command fail even if everything else was moved; kept files do
    // not.
    return failed || !m_leftOut.empty() ? kExitFailure : kExitSuccess;
}

}  // namespace kemo::kemoctl
