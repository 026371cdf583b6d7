// SPDX-License-Identifier: MIT
#include "FileTransfer.h"

#include <algorithm>

#include "ProgressBar.h"
#include "link/LinkFacade.h"

namespace kemo::kemoctl {

// Moves one file between PC and recorder by driving the link's stepwise transfer until its status
// is no longer Running, drawing a progress bar on the error stream meanwhile. Each direction
// begins the transfer, then repeats the continue call, and hands the final status back without
// printing a failure itself; that is left to the caller.
LinkStatus SendFile(CommandContext& context, const std::string& pcPath, std::string_view wirePath,
                    std::uint32_t size, std::string_view label) {
    LinkStatus status = LinkBeginDownload(pcPath, wirePath);
    ProgressBar bar(context.Err(), context.ShowProgress(), label);
    std::uint64_t sent = 0;
    while (status == LinkStatus::Running) {
        bar.Show(sent, size);
        std::uint32_t step = 0;
        status = LinkContinueDownload(step);
        // The last step reports its padding to whole blocks too.
        sent = std::min<std::uint64_t>(size, sent + step);
    }
    if (status == LinkStatus::Ok) {
        bar.Show(size, size);
    }
    return status;
}

LinkStatus ReceiveFile(CommandContext& context, const std::string& pcPath,
                       std::string_view wirePath, std::string_view label, std::uint64_t& bytes) {
    // Stays 0 unless the transfer ends in Ok, so a partial transfer reports no bytes.
    bytes = 0;
    LinkStatus status = LinkBeginUpload(pcPath, wirePath);
    if (status != LinkStatus::Running) {
        return status;
    }
    const std::uint64_t size = LinkUploadSize();
    ProgressBar bar(context.Err(), context.ShowProgress(), label);
    std::uint64_t received = 0;
    while (status == LinkStatus::Running) {
        bar.Show(received, size);
        std::uint32_t step = 0;
        status = LinkContinueUpload(step);
        // Cut to the size so the bar cannot pass its end: with size 1000 and steps of 512,
        // received goes 512, then 1000 instead of 1024.
        received = std::min(size, received + step);
    }
    if (status == LinkStatus::Ok) {
        // The loop draws before each step, so the full bar needs this last call.
        bar.Show(size, size);
        bytes = size;
    }
    return status;
}

}  // namespace kemo::kemoctl
