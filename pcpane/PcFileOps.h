// SPDX-License-Identifier: MIT
#pragma once

// The PC file-system steps that the folder tree and the file list share: naming a new folder,
// checking a typed name, renaming without overwriting, and deleting: to the Trash, or for good.

#include <QString>

#include <vector>

class QWidget;

namespace kemo::app {

// The first free "New Folder", "New Folder(2)", ... in the folder.
QString NextNewFolderName(const QString& folder);

// A name the user may give an entry: not empty, no '/', not "." or "..".
bool IsUsableName(const QString& name);

// Whether anything (a dangling link included) is at the path.
bool PathIsTaken(const QString& path);

// Renames; never replaces anything that is already at the new path.
bool RenameWithoutReplacing(const QString& oldPath, const QString& newPath);

// Why a rename was refused, in the user's words: the new name is taken (then the user may type
// another), no permission, or the system's own reason.
struct RenameRefusal {
    QString text;
    bool editAgain = false;
};
RenameRefusal RenameRefusalFor(const QString& oldName, const QString& newName, int error);

// Creates the folder; tells the user when it could not be made.
bool CreatePcFolder(QWidget* parent, const QString& path);

// Whether the volume of the path has a Trash the desktop keeps (the home folder's, or the
// volume's own at its top folder), so that a delete can go there.
bool VolumeHasTrash(const QString& path);

// The delete question: the count or the name, what is asked, and where the items go.
QString DeleteQuestionFor(int count, const QString& label, bool toTrash);

// Refuses a delete that would reach into another mounted file system: tells the user about the
// first such folder and returns false. True when none of the paths holds a mount.
bool NoMountInside(QWidget* parent, const std::vector<QString>& paths);

// Moves the entry to the Trash; tells the user when it stays.
bool TrashPcEntry(QWidget* parent, const QString& path);

// Removes the folder with everything in it, for good: links are removed, never followed, and a
// mount inside refuses the whole folder. Tells the user when something stays; true when gone.
bool DeletePcFolder(QWidget* parent, const QString& path);

// Deletes one file (or link) for good; tells the user when it stays.
bool DeletePcEntryFile(QWidget* parent, const QString& path);

}  // namespace kemo::app
