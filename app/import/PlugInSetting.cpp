// SPDX-License-Identifier: MIT
#include "PlugInSetting.h"

#include <QSettings>
#include <QString>

namespace kemo::app {
namespace {

const QString kKey = QStringLiteral("Import/WhenPluggedIn");

QSettings Profile() {
    return QSettings(QStringLiteral("KEMO"), QStringLiteral("JOQ File Manager"));
}

}  // namespace

PlugInAction ReadPlugInAction() {
    const QString value = Profile().value(kKey).toString();
    if (value == QLatin1String("nothing")) {
        return PlugInAction::Nothing;
    }
    if (value == QLatin1String("import")) {
        return PlugInAction::ImportAtOnce;
    }
    return PlugInAction::Ask;
}

void WritePlugInAction(PlugInAction action) {
    const char* value = action == PlugInAction::Nothing        ? "nothing"
                        : action == PlugInAction::ImportAtOnce ? "import"
                                                               : "ask";
    Profile().setValue(kKey, QString::fromLatin1(value));
}

}  // namespace kemo::app
