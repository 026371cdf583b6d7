// SPDX-License-Identifier: MIT
#include "ProgramProfile.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>

#include "platform/ProfileStrings.h"

namespace kemo::app {

namespace {

const QString kOrganization = QStringLiteral("KEMO");
const QString kApplication = QStringLiteral("JOQ File Manager");

// Where Qt keeps the profile on this desktop.
QString ProfilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           kOrganization + u'/' + kApplication + QStringLiteral(".conf");
}

}  // namespace

QSettings ProgramProfile() {
    const std::string path = QFile::encodeName(ProfilePath()).toStdString();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)) ||
        platform::IsReadableSettingsFile(path)) {
        return QSettings(kOrganization, kApplication);
    }
    static const bool said = [&path] {
        platform::ReadSettingsFile(path);  // says once why it is skipped
        return true;
    }();
    Q_UNUSED(said);
    static QTemporaryDir standIn;  // removed when the program ends
    return QSettings(standIn.filePath(kApplication + QStringLiteral(".conf")),
                     QSettings::IniFormat);
}

}  // namespace kemo::app
