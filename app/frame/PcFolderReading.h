// SPDX-License-Identifier: MIT
#pragma once

// Reads the entries of a PC folder as the PC list shows them: one directory read and one
// status query a name, as `ls -l` does, with the type texts shared between entries of the
// same ending.

#include <QString>

#include <vector>

#include "Entries.h"

namespace kemo::app {

// Every entry but "." and ".."; names beginning with a dot only when `withHidden`. A folder's
// type is `folderType`, a file's its ending followed by " File". A link counts as what it
// leads to; one that leads nowhere is a file of size 0 without a time.
std::vector<PcEntry> ReadPcFolderEntries(const QString& folder, bool withHidden,
                                         const QString& folderType);

}  // namespace kemo::app
