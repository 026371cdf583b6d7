// SPDX-License-Identifier: MIT
#pragma once

// The PC file-system steps that the folder tree and the file list share: naming a new folder,
// checking a typed name, renaming without overwriting, emptying and removing a folder.

#include <QString>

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

// Creates the folder; tells the user when it could not be made.
bool CreatePcFolder(QWidget* parent, const QString& path);

// Empties the folder (links are removed, never followed); at the first file that cannot be
// deleted the user is told and false comes back.
bool DeleteFolderContents(QWidget* parent, const QString& path);

// Empties and removes the folder; true when it is gone.
bool DeletePcFolder(QWidget* parent, const QString& path);

// Deletes one file, by force when a plain delete fails; tells the user when it stays.
bool DeletePcEntryFile(QWidget* parent, const QString& path);

}  // namespace kemo::app
