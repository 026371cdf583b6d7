// SPDX-License-Identifier: MIT
#include "PcFileOps.h"

#include <fcntl.h>
#include <stdio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/MessageBox.h"
#include "app/TextCatalog.h"
#include "app/Texts.h"
#include "app/ZLDDoc.h"

namespace kemo::app {

QString NextNewFolderName(const QString& folder) {
    const QString base = Text("FILE_ETC", "IDS_NEW_FOLDER");
    const QDir dir(folder);
    QString name = base;
    for (int n = 2; PathIsTaken(dir.filePath(name)); ++n) {
        name = base + QStringLiteral("(%1)").arg(n);
    }
    return name;
}

bool IsUsableName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") &&
           name != QStringLiteral("..") && !name.contains(QChar(0));
}

bool PathIsTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool RenameWithoutReplacing(const QString& oldPath, const QString& newPath) {
    const QByteArray from = QFile::encodeName(oldPath);
    const QByteArray to = QFile::encodeName(newPath);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the no-replace rename: look first, then rename.
    return !PathIsTaken(newPath) && std::rename(from.constData(), to.constData()) == 0;
}

bool CreatePcFolder(QWidget* parent, const QString& path) {
    if (QDir().mkdir(path)) {
        return true;
    }
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_MAKE_A_NEW_FOLDER"),
                   Text("ETC", "IDS_CREATING_A_FOLDER_HAS_FAILED"), BoxIcon::Stop);
    return false;
}

bool DeletePcEntryFile(QWidget* parent, const QString& path) {
    if (QFile::remove(path) || CZLDDoc::DeletePcFile(path)) {
        return true;
    }
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                   Text("ETC", "IDS_CAN'T_DELETE_THE_FILE"), BoxIcon::Stop);
    return false;
}

bool DeleteFolderContents(QWidget* parent, const QString& path) {
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                           QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (!DeleteFolderContents(parent, entry.filePath())) {
                return false;
            }
            QDir().rmdir(entry.filePath());
        } else if (!DeletePcEntryFile(parent, entry.filePath())) {
            return false;
        }
    }
    return true;
}

bool DeletePcFolder(QWidget* parent, const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // A link to a folder goes alone; what it points to stays.
        return DeletePcEntryFile(parent, path);
    }
    if (DeleteFolderContents(parent, path)) {
        QDir().rmdir(path);
    }
    return !PathIsTaken(path);
}

}  // namespace kemo::app
