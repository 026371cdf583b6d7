// SPDX-License-Identifier: MIT
#include "CommandTable.h"

namespace kemo::kemoctl {
namespace {

// In the order the usage text lists them.
constexpr CommandEntry kCommands[] = {
    {"check", "", "handshake with the recorder", 0, 0, RunCheck, kOptionJson},
    {"info", "", "firmware name and versions", 0, 0, RunInfo, kOptionJson},
    {"df", "C|D", "total, used and free bytes of an area", 1, 1, RunDf, kOptionJson},
    {"ls", "FOLDER", "list a folder, e.g. 'C:\\VOICE'", 1, 1, RunLs, kOptionJson},
    {"put", "PCFILE... DEVICEFILE|FOLDER", "copy PC files to the recorder ('-': standard input)", 2,
     kAnyNumber, RunPut, kOptionReplace | kOptionRecursive},
    {"get", "DEVICEFILE... PCFILE|PCFOLDER", "copy recorder files to the PC ('-': standard output)",
     2, kAnyNumber, RunGet, kOptionReplace | kOptionRecursive},
    {"import", "[FOLDER...] [--to DIR] [--dry-run] [--delete-after [--yes]] [--notify]",
     "copy new recordings to the PC", 0, 64, RunImport, kOptionsOfItsOwn},
    {"mkdir", "FOLDER", "make a folder", 1, 1, RunMkdir},
    {"rmdir", "FOLDER", "delete a folder", 1, 1, RunRmdir},
    {"rm", "FILE", "delete a file", 1, 1, RunRm},
    {"mv", "PATH NEWNAME", "rename a file or folder in place", 2, 2, RunMv},
    {"format", "C|D [LABEL]", "erase an area", 1, 2, RunFormat},
    {"firmware", "IMAGE", "send a firmware image", 1, 1, RunFirmware},
};

}  // namespace

// The span views the constant table itself, so it and every entry pointer taken from it stay valid
// for the whole run and nobody has to free them.
std::span<const CommandEntry> AllCommands() {
    return kCommands;
}

// A linear search with an exact, case-sensitive match: "ls" finds its entry, while "LS" and the
// shortened form "l" both end in null. The names in the table differ from one another, so the
// order of the rows does not affect the result. The pointer leads into the table and must not be
// deleted.
const CommandEntry* FindCommand(std::string_view name) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == name) {
            return &entry;
        }
    }
    // Also reached for an empty name, since no row has one; callers must test for null before they
    // use the entry.
    return nullptr;
}

}  // namespace kemo::kemoctl
