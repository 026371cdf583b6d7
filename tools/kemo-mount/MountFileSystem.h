// SPDX-License-Identifier: MIT
#pragma once

// The recorder as a file system: the operations the kernel calls, on paths of the mount.
// Every result is 0 (or a byte count) or a negative errno.

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "FolderCache.h"
#include "LocalCopies.h"
#include "MountPath.h"
#include "RecorderSession.h"
#include "link/LinkTypes.h"

namespace kemo::mount {

struct OpenFile;

// What readdir hands on for each entry.
using DirectoryFiller = std::function<void(const std::string& name, const struct stat& attributes)>;

class MountFileSystem {
public:
    // Listings count as fresh for freshFor after they were read.
    MountFileSystem(RecorderSession& session, LocalCopies& copies,
                    std::chrono::milliseconds freshFor = FolderCache::kFreshFor);
    ~MountFileSystem();
    MountFileSystem(const MountFileSystem&) = delete;
    MountFileSystem& operator=(const MountFileSystem&) = delete;

    int GetAttributes(std::string_view path, struct stat& attributes, std::uint64_t handle);
    int ReadDirectory(std::string_view path, const DirectoryFiller& fill);
    int Open(std::string_view path, int flags, std::uint64_t& handle);
    int Create(std::string_view path, int flags, std::uint64_t& handle);
    int Read(std::uint64_t handle, char* buffer, std::size_t size, std::int64_t offset);
    int Write(std::uint64_t handle, const char* buffer, std::size_t size, std::int64_t offset);
    int Truncate(std::string_view path, std::int64_t size, std::uint64_t handle);
    // Sends a file written since it was opened or last flushed; the close's error.
    int Flush(std::uint64_t handle);
    int Release(std::uint64_t handle);
    int Unlink(std::string_view path);
    int MakeDirectory(std::string_view path);
    int RemoveDirectory(std::string_view path);
    int Rename(std::string_view from, std::string_view to, unsigned int flags);
    int StatFileSystem(std::string_view path, struct statvfs& result);
    int ChangeMode(std::string_view path, mode_t mode, std::uint64_t handle);
    int ChangeOwner(std::string_view path, uid_t uid, gid_t gid, std::uint64_t handle);
    // times null means now; only "now" on a file still to be sent is kept.
    int SetTimes(std::string_view path, const struct timespec* times, std::uint64_t handle);

private:
    struct Found {
        bool folder = false;
        std::uint32_t size = 0;
        std::time_t modified = 0;
    };

    // The contents of a folder: from the cache while fresh (or while a transfer runs), else
    // read from the recorder.
    int Contents(const std::string& wireFolder, std::shared_ptr<const FolderContents>& contents);
    int ListFolder(const std::string& wireFolder, std::shared_ptr<const FolderContents>& contents);
    int SdCardPresent(bool& present);
    // What a path names: 0 and what it is, or -ENOENT and so on.
    int Lookup(const MountPath& path, Found& found);
    void Changed();
    // Waits for a change the recorder was asked to make, then drops what it made stale.
    int FinishChange(LinkStatus started);
    int FetchCopy(const MountPath& path, const Found& found, std::shared_ptr<RecorderCopy>& copy);
    int FreeBytes(DeviceArea area, std::uint64_t& free);
    int SendFile(OpenFile& file);
    int CheckRoomForEntry(const MountPath& path);
    std::shared_ptr<OpenFile> Handle(std::uint64_t handle);
    std::shared_ptr<OpenFile> Unsent(const std::string& wirePath);
    std::uint64_t Register(std::shared_ptr<OpenFile> file);
    int OpenForWriting(const MountPath& path, int flags, bool created, const Found* existing,
                       std::uint64_t& handle);
    void FillAttributes(struct stat& attributes, bool folder, std::uint64_t size,
                        std::time_t modified) const;

    RecorderSession& m_session;
    LocalCopies& m_copies;
    FolderCache m_folders;
    std::mutex m_sdMutex;
    std::optional<bool> m_sdPresent;
    FolderCache::Clock::time_point m_sdCheckedAt;
    std::mutex m_filesMutex;
    std::map<std::uint64_t, std::shared_ptr<OpenFile>> m_files;
    std::uint64_t m_nextHandle = 1;
    uid_t m_uid;
    gid_t m_gid;
    std::time_t m_mountedAt;
};

}  // namespace kemo::mount
