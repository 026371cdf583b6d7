// SPDX-License-Identifier: MIT
#include "PcFileOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/paths/FolderRemoval.h"
#include "app/frame/ZLDDoc.h"
#include "app/lists/ItemLists.h"
#include "app/texts/TextCatalog.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"

namespace kemo::app {

// Holds the file-system steps for naming, creating, renaming and deleting entries on the PC. The
// steps that create or delete show their own message on failure and then return false, so a caller
// need not report it again. Renaming stays silent, and RenameRefusalFor turns an error number into
// the text to show. For a delete, NoMountInside and VolumeHasTrash are asked first; the answer of
// the second decides between TrashPcEntry and the permanent removals.
QString NextNewFolderName(const QString& folder) {
    const QString base = Text("FILE_ETC", "IDS_NEW_FOLDER");
    const QDir dir(folder);
    QString name = base;
    // Counting starts at 2, since the bare name is the first: with the base and base(2) taken, the
    // result is base(3).
    for (int n = 2; PathIsTaken(dir.filePath(name)); ++n) {
        name = base + QStringLiteral("(%1)").arg(n);
    }
    return name;
}

bool IsUsableName(const QString& name) {
    // A slash would move the entry to another folder, the dot names stand for existing folders,
    // and a zero character would end the path early in the system call.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") &&
           name != QStringLiteral("..") && !name.contains(QChar(0));
}

bool PathIsTaken(const QString& path) {
    const QFileInfo info(path);
    // exists() follows a link and says no when its target is missing, so the link itself is asked
    // about as well.
    return info.exists() || info.isSymLink();
}

bool RenameWithoutReplacing(const QString& oldPath, const QString& newPath) {
    const QByteArray from = QFile::encodeName(oldPath);
    const QByteArray to = QFile::encodeName(newPath);
    // The kernel checks the target and renames in one step, so no other program can put a file
    // there in between.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These two errors mean that the flag is not supported. Others, such as EEXIST for a taken
    // name, are final and must not reach the plain rename, which replaces files.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the no-replace rename: look first, then rename.
    return !PathIsTaken(newPath) && std::rename(from.constData(), to.constData()) == 0;
}

RenameRefusal RenameRefusalFor(const QString& oldName, const QString& newName, int error) {
    // A taken name puts the new name in the message and lets the user type again. For the other
    // errors another name would hardly help, so the message names the old one and editAgain stays
    // false.
    switch (error) {
        case EEXIST:
        case ENOTEMPTY:
            return {newName + Text("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"), true};
        case EACCES:
        case EPERM:
        case EROFS:
            return {oldName + Text("ETC", "IDS_RENAME_NOT_PERMITTED"), false};
        default:
            return {oldName + Text("ETC", "IDS_RENAME_FAILED") + QLatin1Char(' ') +
                        qt_error_string(error),
                    false};
    }
}

bool CreatePcFolder(QWidget* parent, const QString& path) {
    // mkdir makes one level and fails when the path already exists, so a missing parent ends in
    // the message too.
    if (QDir().mkdir(path)) {
        return true;
    }
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_MAKE_A_NEW_FOLDER"),
                   Text("ETC", "IDS_CREATING_A_FOLDER_HAS_FAILED"), BoxIcon::Stop);
    return false;
}

bool DeletePcEntryFile(QWidget* parent, const QString& path) {
    if (CZLDDoc::DeletePcFile(path)) {
        return true;
    }
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                   Text("ETC", "IDS_CAN'T_DELETE_THE_FILE"), BoxIcon::Stop);
    return false;
}

namespace {

// The home Trash, made when missing. Without it the platform's trashing would fall back to a
// path relative to the working directory, so nothing is trashed until it exists.
bool EnsureHomeTrash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) {
        return false;
    }
    const QDir top(data);
    const QString trash = top.filePath(QStringLiteral("Trash"));
    const auto own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // isDir is asked first because mkdir fails on a folder that is already there. The owner alone
    // gets access; the execute right is what lets the folder be entered.
    if (!QFileInfo(trash).isDir() && !top.mkdir(QStringLiteral("Trash"), own)) {
        return false;
    }
    const QDir dir(trash);
    for (const QString& part : {QStringLiteral("files"), QStringLiteral("info")}) {
        if (!QFileInfo(dir.filePath(part)).isDir() && !dir.mkdir(part, own)) {
            return false;
        }
    }
    return QFileInfo(dir.filePath(QStringLiteral("files"))).isWritable();
}

}  // namespace

bool VolumeHasTrash(const QString& path) {
    const QFileInfo info(path);
    // The parent folder is asked, not the entry, so a link is judged by where it lies and not by
    // where it points.
    const QStorageInfo volume(info.absolutePath());
    if (!volume.isValid() || volume.isReadOnly() || !EnsureHomeTrash()) {
        return false;
    }
    if (volume == QStorageInfo(QDir::homePath())) {
        return true;
    }
    // Another volume keeps its own: a shared .Trash (sticky, not a link), a .Trash-UID, or a
    // top folder where the desktop makes one.
    const QDir top(volume.rootPath());
    const QByteArray shared = QFile::encodeName(top.filePath(QStringLiteral(".Trash")));
    struct stat status {};
    if (::lstat(shared.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX) != 0) {
        return true;
    }
    // For user id 1000 this is .Trash-1000. A link by that name is not accepted, since it could
    // lead to another place.
    const QFileInfo own(top.filePath(QStringLiteral(".Trash-%1").arg(::getuid())));
    if (own.isDir() && !own.isSymLink()) {
        return true;
    }
    return QFileInfo(volume.rootPath()).isWritable();
}

QString DeleteQuestionFor(int count, const QString& label, bool toTrash) {
    return DeleteQuestion(count, label) + QStringLiteral("\n\n") +
           Text("ETC", toTrash ? "IDS_DELETE_GOES_TO_TRASH" : "IDS_DELETE_IS_PERMANENT");
}

bool NoMountInside(QWidget* parent, const std::vector<QString>& paths) {
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // isDir follows links, so links are sorted out as well: deleting one leaves its target
        // alone. Plain files have nothing inside to check.
        if (info.isSymLink() || !info.isDir()) {
            continue;
        }
        if (HoldsMountPoint(QFile::encodeName(path).toStdString())) {
            ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                           QStringLiteral("'") + info.fileName() + QStringLiteral("' ") +
                               Text("ETC", "IDS_FOLDER_HOLDS_A_MOUNT"),
                           BoxIcon::Stop);
            return false;
        }
    }
    return true;
}

bool TrashPcEntry(QWidget* parent, const QString& path) {
    if (EnsureHomeTrash() && QFile::moveToTrash(path)) {
        return true;
    }
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                   Text("ETC", "IDS_CAN'T_DELETE_THE_FILE"), BoxIcon::Stop);
    return false;
}

bool DeletePcFolder(QWidget* parent, const QString& path) {
    const RemovalResult result = RemoveFolderTree(QFile::encodeName(path).toStdString());
    switch (result.status) {
        case RemovalStatus::Removed:
            return true;
        // The removal notices a mount by itself, so one that appeared after NoMountInside was
        // asked is still refused, with the same message.
        case RemovalStatus::OtherFileSystem:
            ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                           QStringLiteral("'") + QFileInfo(path).fileName() + QStringLiteral("' ") +
                               Text("ETC", "IDS_FOLDER_HOLDS_A_MOUNT"),
                           BoxIcon::Stop);
            return false;
        case RemovalStatus::Stuck:
            break;
    }
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                   Text("ETC", "IDS_CAN'T_DELETE_THE_FILE"), BoxIcon::Stop);
    return false;
}

}  // namespace kemo::app
