// SPDX-License-Identifier: MIT
// firmware: sends a firmware image for the recorder to install.
#include <cstdint>

#include "Commands.h"
#include "ExitStatus.h"
#include "SendableFile.h"
#include "link/LinkFacade.h"

namespace kemo::kemoctl {
namespace {

// The request's first and fourth parameter words, as the recorder expects them for an image
// sent from the command line.
constexpr std::uint32_t kFirstParameter = 0x200000;
constexpr std::uint32_t kFourthParameter = 0;

}  // namespace

int RunFirmware(CommandContext& context, CommandArguments arguments) {
    const std::string& imagePath = arguments[0];
    if (!CheckSendableFile(context, imagePath)) {
        return kExitFailure;
    }
    if (!context.Attach()) {
        return kExitFailure;
    }
    std::uint32_t imageSize = 0;
    if (const LinkStatus status =
            LinkSendFirmware(imagePath, imageSize, kFirstParameter, kFourthParameter);
        status != LinkStatus::Ok) {
        return context.FailLink(imagePath, status);
    }
    context.Out() << "firmware image sent (" << imageSize << " bytes)\n";
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
