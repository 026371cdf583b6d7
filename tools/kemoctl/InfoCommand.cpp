// SPDX-License-Identifier: MIT
// info: the firmware's name and versions, "NAME (a.b-c.d)".
#include <cstdint>
#include <string>

#include "Commands.h"
#include "ExitStatus.h"
#include "JsonWriter.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"

namespace kemo::kemoctl {
namespace {

// A version word shows its high byte first: 0x0102 is "1.2".
std::string VersionText(std::uint16_t version) {
    return std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
}

}  // namespace

int RunInfo(CommandContext& context, CommandArguments /*arguments*/) {
    if (!context.Attach()) {
        return kExitFailure;
    }
    DeviceInfo info;
    if (const LinkStatus status = LinkReadDeviceInfo(info); status != LinkStatus::Ok) {
        return context.FailLink("device information", status);
    }
    if (context.Json()) {
        JsonWriter json;
        json.BeginObject();
        WriteJsonName(json, "firmware_name", info.FirmwareName(), context.CodePage());
        json.Key("first_version")
            .String(VersionText(info.FirstVersion()))
            .Key("second_version")
            .String(VersionText(info.SecondVersion()))
            .EndObject();
        context.Out() << json.Text();
        return kExitSuccess;
    }
    context.Out() << FromDeviceText(info.FirmwareName(), context.CodePage()) << " ("
                  << VersionText(info.FirstVersion()) << "-" << VersionText(info.SecondVersion())
                  << ")\n";
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
