// SPDX-License-Identifier: MIT
#include "FuseOperations.h"

#include <fuse.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "MountFileSystem.h"

namespace kemo::mount {
namespace {

// Hands the calls libfuse makes to the MountFileSystem kept as private data in the current call's
// context, so FileSystem works only inside such a call. The wrappers turn pointers into references
// and return what the method gives: 0, a byte count or a negative errno value. Open and Create
// fill info->fh with a handle, Read, Write, Flush and Release pass it back, and calls that may
// come without an open file use HandleOf. FuseOperations exposes the finished table.
MountFileSystem& FileSystem() {
    return *static_cast<MountFileSystem*>(fuse_get_context()->private_data);
}

// Calls by path alone come with a null info and get 0. The file system tries the handle first and
// falls back to the path when no file has it, so 0 must never be given to an open file.
std::uint64_t HandleOf(const fuse_file_info* info) {
    return info == nullptr ? 0 : info->fh;
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    // An open with O_TRUNC arrives as one call, not as a truncation to nothing (which the
    // recorder could not keep) followed by an open.
    if ((connection->capable & FUSE_CAP_ATOMIC_O_TRUNC) != 0) {
        connection->want |= FUSE_CAP_ATOMIC_O_TRUNC;
    }
    // The kernel may reuse names and attributes for one second, the same time a FolderCache keeps
    // a listing fresh by default. A name that was not found is asked for again each time, so a new
    // file shows up at once.
    config->entry_timeout = 1.0;
    config->attr_timeout = 1.0;
    config->negative_timeout = 0;
    // A file removed while open goes at once; a hidden rename on the recorder would stay.
    config->hard_remove = 1;
    // The library assigns inode numbers itself; FillAttributes leaves st_ino at 0.
    config->use_ino = 0;
    // What init returns becomes the private data of all later calls, so returning anything else
    // would break FileSystem.
    return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* attributes, fuse_file_info* info) {
    return FileSystem().GetAttributes(path, *attributes, HandleOf(info));
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t filler, off_t offset, fuse_file_info*,
            fuse_readdir_flags) {
    // Gathered in full first, so an error is returned before the buffer has received anything.
    std::vector<std::pair<std::string, struct stat>> entries;
    const int result = FileSystem().ReadDirectory(
        path, [&](const std::string& name, const struct stat& attributes) {
            entries.emplace_back(name, attributes);
        });
    if (result != 0) {
        return result;
    }
    // Each entry carries its own offset: only then does the library hand its attributes to the
    // kernel with the directory, and ls -l needs no lookup per entry.
    for (auto i = static_cast<std::size_t>(std::max<off_t>(offset, 0)); i < entries.size(); ++i) {
        // The offset names the entry to go on with: if entry 40 no longer fits, entry 39 has
        // carried 40, and the next call starts there. The list is gathered anew for that call, so
        // its order must hold between calls.
        if (filler(buffer, entries[i].first.c_str(), &entries[i].second, static_cast<off_t>(i + 1),
                   FUSE_FILL_DIR_PLUS) != 0) {
            break;
        }
    }
    return 0;
}

int Open(const char* path, fuse_file_info* info) {
    return FileSystem().Open(path, info->flags, info->fh);
}

// The mode is ignored, since every file is shown with the same fixed one.
int Create(const char* path, mode_t, fuse_file_info* info) {
    return FileSystem().Create(path, info->flags, info->fh);
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    return FileSystem().Read(info->fh, buffer, size, offset);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    return FileSystem().Write(info->fh, buffer, size, offset);
}

int Truncate(const char* path, off_t size, fuse_file_info* info) {
    return FileSystem().Truncate(path, size, HandleOf(info));
}

int Flush(const char*, fuse_file_info* info) {
    return FileSystem().Flush(info->fh);
}

// The same as Flush, whether or not only the data was asked for: changed contents go to the
// recorder as a whole file.
int Fsync(const char*, int, fuse_file_info* info) {
    return FileSystem().Flush(info->fh);
}

// The kernel ignores this result, so a failed transfer can reach the program only through Flush or
// Fsync.
int Release(const char*, fuse_file_info* info) {
    return FileSystem().Release(info->fh);
}

int Unlink(const char* path) {
    return FileSystem().Unlink(path);
}

int MkDir(const char* path, mode_t) {
    return FileSystem().MakeDirectory(path);
}

int RmDir(const char* path) {
    return FileSystem().RemoveDirectory(path);
}

int Rename(const char* from, const char* to, unsigned int flags) {
    return FileSystem().Rename(from, to, flags);
}

int StatFs(const char* path, struct statvfs* result) {
    return FileSystem().StatFileSystem(path, *result);
}

int ChMod(const char* path, mode_t mode, fuse_file_info* info) {
    return FileSystem().ChangeMode(path, mode, HandleOf(info));
}

int ChOwn(const char* path, uid_t uid, gid_t gid, fuse_file_info* info) {
    return FileSystem().ChangeOwner(path, uid, gid, HandleOf(info));
}

int UTimens(const char* path, const struct timespec times[2], fuse_file_info* info) {
    return FileSystem().SetTimes(path, times, HandleOf(info));
}

// Value-initialised, so operations not set here stay null and libfuse deals with them itself.
fuse_operations MakeOperations() {
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.truncate = Truncate;
    operations.flush = Flush;
    operations.fsync = Fsync;
    operations.release = Release;
    operations.unlink = Unlink;
    operations.mkdir = MkDir;
    operations.rmdir = RmDir;
    operations.rename = Rename;
    operations.statfs = StatFs;
    operations.chmod = ChMod;
    operations.chown = ChOwn;
    operations.utimens = UTimens;
    return operations;
}

}  // namespace

const fuse_operations& FuseOperations() {
    static const fuse_operations operations = MakeOperations();
    return operations;
}

}  // namespace kemo::mount
