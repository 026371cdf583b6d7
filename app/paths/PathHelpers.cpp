// SPDX-License-Identifier: MIT
#include "PathHelpers.h"

#include <QCoreApplication>

namespace kemo::app {
namespace {

// Splits and joins path strings without touching the disk. Each call works out the separator from
// the text it is given, a drive letter or a backslash choosing the backslash, so callers need not
// say which side a path belongs to. ProgramFolder differs: it asks Qt for the program's location.
bool IsDevicePath(const QString& path) {
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter();
}

}  // namespace

QChar SeparatorOf(const QString& path) {
    return IsDevicePath(path) || path.contains(QLatin1Char('\\')) ? QLatin1Char('\\')
                                                                  : QLatin1Char('/');
}

QString EnsureTrailingBackslash(const QString& path) {
    const QChar separator = SeparatorOf(path);
    return path.endsWith(separator) ? path : path + separator;
}

QString ParentFolder(const QString& path) {
    const QChar separator = SeparatorOf(path);
    QString trimmed = path;
    if (trimmed.endsWith(separator)) {
        trimmed.chop(1);
    }
    const int last = trimmed.lastIndexOf(separator);
    if (last < 0) {
        // A lone / also ends here: dropping its separator leaves nothing to search.
        return QString();
    }
    if (last == 0 && separator == QLatin1Char('/')) {
        return QStringLiteral("/");
    }
    return trimmed.left(last);
}

QString LastPathComponent(const QString& path) {
    const QChar separator = SeparatorOf(path);
    if ((path.size() == 3 && IsDevicePath(path) && path.endsWith(separator)) ||
        path == QStringLiteral("/")) {
        return path;
    }
    QString trimmed = path;
    if (trimmed.endsWith(separator)) {
        trimmed.chop(1);
    }
    const int last = trimmed.lastIndexOf(separator);
    return last < 0 ? trimmed : trimmed.mid(last + 1);
}

QString ProgramFolder() {
    // Qt gives this path with forward slashes and needs the application object to exist.
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

}  // namespace kemo::app
