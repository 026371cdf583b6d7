// SPDX-License-Identifier: MIT
#pragma once

// What put and get share for several files in one call: the rule for targets already there,
// the files left out with their reasons, one progress line per file and the closing summary.

#include <cstdint>
#include <string>
#include <vector>

#include "CommandContext.h"

namespace kemo::kemoctl {

class TransferBatch {
public:
    // verb: "sent" or "received", as the summary says it.
    TransferBatch(CommandContext& context, std::string verb);

    // A target that is there already: true when it is to be replaced, false when it is kept
    // (--skip-existing, counted) or the call is to be refused (neither option; see Refusal).
    bool TakeExisting(const std::string& shownTarget);
    // With neither option, the failure line naming the targets that are there; empty when
    // there are none or an option said what to do. Checked before anything moves.
    int RefuseExisting();
    bool HasRefusals() const { return !m_existing.empty(); }

    void LeaveOut(const std::string& shown, const std::string& reason);
    void Moved(std::uint64_t bytes);

    // The label of the progress line of the next file.
    std::string ProgressLabel(const std::string& shownName, std::size_t index,
                              std::size_t count) const;

    // The lines naming what was left out, the summary note, and the exit status: a failure
    // when anything was left out or failed is set.
    int Finish(bool failed);

private:
    CommandContext& m_context;
    std::string m_verb;
    std::vector<std::string> m_existing;
    std::vector<std::string> m_leftOut;
    std::size_t m_moved = 0;
    std::size_t m_kept = 0;
    std::uint64_t m_bytes = 0;
};

}  // namespace kemo::kemoctl
