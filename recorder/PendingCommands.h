// SPDX-License-Identifier: MIT
#pragma once

// The file-system commands that take a while on the recorder (format, make folder, delete
// folder, rename, delete file): checked when they arrive, carried out once the busy time
// is over.

#include <cstdint>
#include <filesystem>
#include <span>

#include "DevicePath.h"
#include "RecorderStorage.h"
#include "ResultCodes.h"
#include "WireText.h"

namespace kemo::recorder {

enum class PendingKind { Format, MakeFolder, DeleteFolder, Rename, DeleteFile };

struct PendingAction {
    PendingKind kind = PendingKind::MakeFolder;
    Area area = Area::C;           // format
    std::filesystem::path target;  // the entry acted on (the new folder for make folder)
    std::filesystem::path renamedTo;
    bool withContents = false;  // delete folder
    bool alreadyDone = false;   // make folder of a folder that is there
};

bool IsPendingCommand(std::uint8_t code);

// Checks the request of a pending command (file-system class `code`) against storage.
Result PreparePendingAction(std::uint8_t code, std::span<const std::uint8_t> payload,
                            const RecorderStorage& storage, WireText& text, PendingAction& action);

Result PerformPendingAction(const PendingAction& action, RecorderStorage& storage);

}  // namespace kemo::recorder
