// SPDX-License-Identifier: MIT
#include "PcTypeName.h"

#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QString>

#include "Texts.h"

namespace kemo::app {

QString PcFileTypeName(const QString& fileName) {
    // A large folder holds few suffixes; each is looked up once per language.
    static QHash<QString, QString> known;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString suffix = dot > 0 ? fileName.mid(dot + 1).toLower() : QString();
    const QString key = QLocale().name() + u'/' + suffix;
    if (const auto found = known.constFind(key); found != known.cend()) {
        return *found;
    }
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QString name;
    if (!type.isDefault() && !suffix.isEmpty()) {
        name = type.comment();
    }
    if (name.isEmpty()) {
        // The catalog's word comes with its own leading blank: " File", " 파일".
        name = suffix.isEmpty() ? Text("FILE_ETC", "IDS_FILE").trimmed()
                                : suffix.toUpper() + Text("FILE_ETC", "IDS_FILE");
    }
    known.insert(key, name);
    return name;
}

}  // namespace kemo::app
