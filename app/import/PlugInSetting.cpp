// SPDX-License-Identifier: MIT
#include "PlugInSetting.h"

#include <QString>

#include "app/paths/ProgramProfile.h"

namespace kemo::app {
namespace {

// Keeps the plug-in choice in the profile as a word rather than the enum's number, under one key
// that the reader and the writer share.
const QString kKey = QStringLiteral("Import/WhenPluggedIn");

}  // namespace

PlugInAction ReadPlugInAction() {
    const QString value = ProgramProfile().value(kKey).toString();
    if (value == QLatin1String("nothing")) {
        return PlugInAction::Nothing;
    }
    if (value == QLatin1String("import")) {
        return PlugInAction::ImportAtOnce;
    }
    // "ask" lands here, as does any word not matched above; the comparison is case-sensitive, so
    // "Import" also means Ask.
    return PlugInAction::Ask;
}

void WritePlugInAction(PlugInAction action) {
    const char* value = action == PlugInAction::Nothing        ? "nothing"
                        : action == PlugInAction::ImportAtOnce ? "import"
                                                               : "ask";
    ProgramProfile().setValue(kKey, QString::fromLatin1(value));
}

}  // namespace kemo::app
