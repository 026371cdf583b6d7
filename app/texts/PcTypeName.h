// SPDX-License-Identifier: MIT
#pragma once

// The type of a PC file as the desktop's file manager names it: the MIME database's comment,
// in the window's language ("WAV 오디오" in a Korean window). A file of no known type reads
// as its suffix with the catalog's word for a file ("QQQ File").

class QString;

namespace kemo::app {

QString PcFileTypeName(const QString& fileName);

}  // namespace kemo::app
