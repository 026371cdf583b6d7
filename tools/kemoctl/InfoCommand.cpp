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

// "<HH>" for every control character (C0, DEL and C1), as names show bytes they cannot.
std::string WithControlsEscaped(std::string_view utf8) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        // U+0080 to U+009F arrive as C2 80 to C2 9F.
        const bool c1 = byte == 0xC2 && i + 1 < utf8.size() &&
                        static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (c1) {
            byte = static_cast<unsigned char>(utf8[++i]);
        }
        if (byte < 0x20 || byte == 0x7F || c1) {
            shown += '<';
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0x0F];
            shown += '>';
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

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
    // The recorder's text may hold anything: a control byte must not reach the terminal.
    context.Out() << WithControlsEscaped(FromDeviceText(info.FirmwareName(), context.CodePage()))
                  << " (" << VersionText(info.FirstVersion()) << "-"
                  << VersionText(info.SecondVersion()) << ")\n";
    return kExitSuccess;
}

}  // namespace kemo::kemoctl
