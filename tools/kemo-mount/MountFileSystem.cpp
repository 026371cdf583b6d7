// SPDX-License-Identifier: MIT
#include "MountFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <vector>

#include "link/LinkFacade.h"
#include "link/NameShortening.h"
#include "tools/common/PendingRequest.h"

namespace kemo::mount {

namespace {

// Answers file system calls from cached folder listings and whole-file transfers. Paths are parsed
// into a MountPath and looked up; readers get a private copy fetched in full, and writers fill a
// private file that Flush or Release sends in one go. Recorder requests run inside m_session.Run,
// and those that change something end in Changed, which empties the caches. m_filesMutex guards
// the table of open files, and a writer's contents have a mutex of their own. Files not yet sent
// are found through Unsent. Failures are negative errno values.
constexpr std::size_t kMaxFolderEntries = 256;
// The largest 32-bit size, one byte short of 4 GiB. OpenForWriting caps the room with it, and
// Write uses it to tell -EFBIG from -ENOSPC.
constexpr std::uint64_t kMaxFileBytes = 0xFFFFFFFFu;
constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;

// Copies the whole of one open file into another.
bool CopyContents(int from, int to) {
    std::vector<char> buffer(256 * 1024);
    // Positional calls leave the file offsets of both descriptors alone. A file of 600 KiB takes
    // reads of 256, 256 and 88 KiB, and a last one of 0 ends the loop.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        // A short write counts as a failure too, so the loop never steps past bytes that did not
        // land.
        if (::pwrite(to, buffer.data(), static_cast<std::size_t>(n), at) != n) {
            return false;
        }
        at += n;
    }
}

// A failed fstat gives 0, which SendFile treats like an empty file.
std::uint64_t FileSize(int fd) {
    struct stat attributes {};
    return ::fstat(fd, &attributes) == 0 ? static_cast<std::uint64_t>(attributes.st_size) : 0;
}

}  // namespace

// One open of a file. A reader serves a checked copy of the recorder's file; a writer keeps
// the new contents in a private file until they are sent.
struct OpenFile {
    // Held while a writer's contents, dirty or refusedWrite change, and through the whole
    // transfer. It is taken only after m_filesMutex has been released.
    std::mutex mutex;
    MountPath path;
    std::shared_ptr<RecorderCopy> copy;  // reading
    std::shared_ptr<LocalFile> local;    // writing
    // Chooses which file Fd uses. It is set before Register and not changed after, so Fd needs no
    // lock.
    bool writable = false;
    // The contents still have to be sent. Cleared before a transfer starts, whatever its outcome,
    // and set again by the next Write or Truncate.
    bool dirty = false;
    // A write the recorder could not have held: the file is never sent, so that no part of
    // it lands there, and its close says why.
    int refusedWrite = 0;
    // Asked without the lock, so that attributes never wait behind a transfer.
    std::atomic<bool> onRecorder = false;  // the recorder has a file under this path
    std::atomic<bool> discarded = false;   // removed before it was ever sent
    std::atomic<std::time_t> modified = 0;
    // Worked out once when the file is opened; later changes in free space do not alter it.
    std::uint64_t room = 0;  // the most bytes the file may hold on the recorder

    int Fd() const { return writable ? local->Fd() : copy->file->Fd(); }
};

MountFileSystem::MountFileSystem(RecorderSession& session, LocalCopies& copies,
                                 std::chrono::milliseconds freshFor)
    : m_session(session),
      m_copies(copies),
      m_folders(freshFor),
      m_uid(::getuid()),
      m_gid(::getgid()),
      m_mountedAt(std::time(nullptr)) {}

MountFileSystem::~MountFileSystem() = default;

void MountFileSystem::FillAttributes(struct stat& attributes, bool folder, std::uint64_t size,
                                     std::time_t modified) const {
    // Clears the fields not set below, which matters because ReadDirectory uses one structure
    // again for each entry.
    attributes = {};
    attributes.st_mode = folder ? (S_IFDIR | kFolderMode) : (S_IFREG | kFileMode);
    attributes.st_nlink = folder ? 2 : 1;
    attributes.st_uid = m_uid;
    attributes.st_gid = m_gid;
    attributes.st_size = static_cast<off_t>(size);
    // Counts blocks of 512 bytes, rounded up: 0 bytes give 0, 1 byte gives 1 and 1024 bytes give
    // 2.
    attributes.st_blocks = static_cast<blkcnt_t>((size + 511) / 512);
    attributes.st_blksize = 64 * 1024;
    attributes.st_mtim.tv_sec = modified;
    attributes.st_ctim.tv_sec = modified;
    attributes.st_atim.tv_sec = modified;
}

// Forgets everything read from the recorder, not just the folder concerned. Open files are not
// affected, as they hold their copies themselves.
void MountFileSystem::Changed() {
    m_folders.DropAll();
    m_copies.DropAll();
    const std::lock_guard lock(m_sdMutex);
    m_sdPresent.reset();
}

// The request has already been started when this is called, since its status is the argument, so
// callers must already be inside m_session.Run.
int MountFileSystem::FinishChange(LinkStatus started) {
    const LinkStatus status = tools::FinishPending(started);
    // Done for a failed request as well, so that the next lookup asks the recorder for its real
    // state.
    Changed();
    return ErrnoOf(status);
}

// The shared pointer keeps the file and its descriptor alive for the caller even if Release
// removes the handle meanwhile.
std::shared_ptr<OpenFile> MountFileSystem::Handle(std::uint64_t handle) {
    const std::lock_guard lock(m_filesMutex);
    const auto it = m_files.find(handle);
    return it == m_files.end() ? nullptr : it->second;
}

// Finds a file that exists only here. It stops matching once SendFile sets onRecorder or Unlink
// sets discarded; both are atomic, so a transfer that holds the file's mutex does not block this
// search.
std::shared_ptr<OpenFile> MountFileSystem::Unsent(const std::string& wirePath) {
    const std::lock_guard lock(m_filesMutex);
    for (const auto& [id, file] : m_files) {
        if (file->writable && !file->onRecorder && !file->discarded &&
            SameWireFolder(file->path.wire, wirePath)) {
            return file;
        }
    }
    return nullptr;
}

std::uint64_t MountFileSystem::Register(std::shared_ptr<OpenFile> file) {
    const std::lock_guard lock(m_filesMutex);
    const std::uint64_t handle = m_nextHandle++;
    m_files.emplace(handle, std::move(file));
    return handle;
}

int MountFileSystem::ListFolder(const std::string& wireFolder,
                                std::shared_ptr<const FolderContents>& contents) {
    return m_session.Run([&]() -> int {
        // Another call may have read it while this one waited.
        if ((contents = m_folders.Get(wireFolder, false))) {
            return 0;
        }
        const auto listing = std::make_unique<ListingBuffer>();
        std::uint32_t count = 0;
        if (const LinkStatus status = LinkReadListing(wireFolder, count, *listing);
            status != LinkStatus::Ok) {
            return ErrnoOf(status);
        }
        auto parsed = ContentsOfListing(std::span(listing->bytes.data(), listing->length), count);
        // A damaged listing is not stored, so the next call asks again.
        if (!parsed) {
            return -EIO;
        }
        contents = std::make_shared<const FolderContents>(std::move(*parsed));
        m_folders.Put(wireFolder, contents);
        return 0;
    });
}

// Tries a fresh listing, then a stale one if the session is busy, and only then asks the recorder.
// Checks made before something is deleted call ListFolder directly, because it never answers with
// a stale listing.
int MountFileSystem::Contents(const std::string& wireFolder,
                              std::shared_ptr<const FolderContents>& contents) {
    if ((contents = m_folders.Get(wireFolder, false))) {
        return 0;
    }
    // Behind a long transfer, what was read before answers rather than a wait.
    if (m_session.Busy() && (contents = m_folders.Get(wireFolder, true))) {
        return 0;
    }
    return ListFolder(wireFolder, contents);
}

int MountFileSystem::SdCardPresent(bool& present) {
    {
        const std::lock_guard lock(m_sdMutex);
        // While the session is busy the last answer holds whatever its age; otherwise it holds as
        // long as a folder listing does.
        if (m_sdPresent && (m_session.Busy() ||
                            FolderCache::Clock::now() - m_sdCheckedAt < m_folders.FreshFor())) {
            present = *m_sdPresent;
            return 0;
        }
    }
    // m_sdMutex is released by now. Changed takes it from inside Run, so holding it while waiting
    // for the session could leave two calls waiting for each other.
    const int result = m_session.Run([&]() -> int {
        DriveInfo info;
        const LinkStatus status = LinkReadDriveInfo(DeviceArea::SdCard, info);
        // A recorder without a card refuses the question; one that has gone does not answer.
        if (status == LinkStatus::BadReply && LinkRecorderPresent()) {
            present = false;
            return 0;
        }
        // Any other failure becomes an error and is not remembered as an answer.
        present = status == LinkStatus::Ok;
        return ErrnoOf(status);
    });
    if (result == 0) {
        const std::lock_guard lock(m_sdMutex);
        m_sdPresent = present;
        m_sdCheckedAt = FolderCache::Clock::now();
    }
    return result;
}

// Knows only what the recorder has. Callers that must also see files still being written ask
// Unsent as well.
int MountFileSystem::Lookup(const MountPath& path, Found& found) {
    found = {};
    if (path.root) {
        found.folder = true;
        found.modified = m_mountedAt;
        return 0;
    }
    if (path.IsArea()) {
        // Only the card is checked; the other area counts as present without a request.
        if (path.area == DeviceArea::SdCard) {
            bool present = false;
            if (const int result = SdCardPresent(present); result != 0) {
                return result;
            }
            if (!present) {
                return -ENOENT;
            }
        }
        found.folder = true;
        found.modified = m_mountedAt;
        return 0;
    }
    std::shared_ptr<const FolderContents> contents;
    if (const int result = Contents(path.parentWireFolder, contents); result != 0) {
        return result;
    }
    // The entry points into contents, which therefore has to stay alive until its fields are
    // copied.
    const FolderEntry* entry = contents->Find(path.Name());
    if (entry == nullptr) {
        return -ENOENT;
    }
    found.folder = entry->folder;
    found.size = entry->size;
    found.modified = entry->modified;
    return 0;
}

int MountFileSystem::GetAttributes(std::string_view pathText, struct stat& attributes,
                                   std::uint64_t handle) {
    // The handle comes first, so a writer sees the size it has reached so far and not the one in
    // the listing.
    if (const auto file = Handle(handle)) {
        FillAttributes(attributes, false, FileSize(file->Fd()), file->modified);
        return 0;
    }
    MountPath path;
    if (const int result = ParseMountPath(pathText, path); result != 0) {
        return result;
    }
    // The root and the two areas are never files being written, so the search is skipped for them.
    if (!path.root && !path.IsArea()) {
        if (const auto unsent = Unsent(path.wire)) {
            FillAttributes(attributes, false, FileSize(unsent->Fd()), unsent->modified);
            return 0;
        }
    }
    Found found;
    if (const int result = Lookup(path, found); result != 0) {
        return result;
    }
    FillAttributes(attributes, found.folder, found.size, found.modified);
    return 0;
}

int MountFileSystem::ReadDirectory(std::string_view pathText, const DirectoryFiller& fill) {
    MountPath path;
    if (const int result = ParseMountPath(pathText, path); result != 0) {
        return result;
    }
    Found found;
    if (const int result = Lookup(path, found); result != 0) {
        return result;
    }
    if (!found.folder) {
        return -ENOTDIR;
    }
    struct stat attributes {};
    FillAttributes(attributes, true, 0, found.modified);
    if (path.root) {
        bool present = false;
        // Asked before anything is filled in, so a failure does not leave half a directory behind.
        if (const int result = SdCardPresent(present); result != 0) {
            return result;
        }
        fill(".", attributes);
        fill("..", attributes);
        fill("C", attributes);
        if (present) {
            fill("D", attributes);
        }
        return 0;
    }
    std::shared_ptr<const FolderContents> contents;
    if (const int result = Contents(path.WireFolder(), contents); result != 0) {
        return result;
    }
    fill(".", attributes);
    fill("..", attributes);
    for (const FolderEntry& entry : contents->entries) {
        FillAttributes(attributes, entry.folder, entry.size, entry.modified);
        fill(entry.name, attributes);
    }
    // Files being written for the first time are there too, as they will be once sent.
    std::vector<std::shared_ptr<OpenFile>> unsent;
    {
        const std::lock_guard lock(m_filesMutex);
        for (const auto& [id, file] : m_files) {
            // The last test keeps a name from appearing twice when the listing already has it.
            if (file->writable && !file->onRecorder && !file->discarded &&
                SameWireFolder(file->path.parentWireFolder, path.WireFolder()) &&
                contents->Find(file->path.Name()) == nullptr) {
                unsent.push_back(file);
            }
        }
    }
    // The lock is released before filling; the shared pointers keep files alive that are released
    // in the meantime.
    for (const auto& file : unsent) {
        FillAttributes(attributes, false, FileSize(file->Fd()), file->modified);
        fill(file->path.Name(), attributes);
    }
    return 0;
}

// A copy is good only for the size and time the listing gave. The first search runs outside the
// session, so a kept copy opens without waiting behind another transfer.
int MountFileSystem::FetchCopy(const MountPath& path, const Found& found,
                               std::shared_ptr<RecorderCopy>& copy) {
    if ((copy = m_copies.Find(path.wire, found.size, found.modified))) {
        return 0;
    }
    return m_session.Run([&]() -> int {
        // A second reader of the same file finds the first one's copy.
        if ((copy = m_copies.Find(path.wire, found.size, found.modified))) {
            return 0;
        }
        // Each attempt gets a name of its own, so one that failed cannot get in the way of the
        // next.
        const auto name = m_copies.NewName();
        // The link puts the file under its name only once all of it has come and the
        // recorder's checksum over it has matched; before that there is nothing to serve.
        LinkStatus status = LinkBeginUpload(name.string(), path.wire);
        while (status == LinkStatus::Running) {
            std::uint32_t step = 0;
            status = LinkContinueUpload(step);
        }
        if (status != LinkStatus::Ok) {
            return ErrnoOf(status);
        }
        auto file = m_copies.Adopt(name);
        if (!file) {
            return -EIO;
        }
        copy = std::make_shared<RecorderCopy>();
        copy->wirePath = path.wire;
        copy->size = found.size;
        copy->modified = found.modified;
        copy->file = std::move(file);
        // The list and the open file share this one object, so dropping it from the list leaves
        // the open file readable.
        m_copies.Keep(copy);
        return 0;
    });
}

int MountFileSystem::FreeBytes(DeviceArea area, std::uint64_t& free) {
    return m_session.Run([&]() -> int {
        DriveInfo info;
        const LinkStatus status = LinkReadDriveInfo(area, info);
        free = info.FreeBytes();
        return ErrnoOf(status);
    });
}

// Adds files not yet sent to the recorder's own count, leaving out those the listing already has.
// With 254 listed and 1 unsent the count is 255 and one more fits; with 255 listed it is 256 and
// the answer is -ENOSPC.
int MountFileSystem::CheckRoomForEntry(const MountPath& path) {
    std::shared_ptr<const FolderContents> contents;
    if (const int result = Contents(path.parentWireFolder, contents); result != 0) {
        return result;
    }
    std::size_t count = contents->entryCount;
    {
        const std::lock_guard lock(m_filesMutex);
        for (const auto& [id, file] : m_files) {
            if (file->writable && !file->onRecorder && !file->discarded &&
                SameWireFolder(file->path.parentWireFolder, path.parentWireFolder) &&
                contents->Find(file->path.Name()) == nullptr) {
                ++count;
            }
        }
    }
    return count >= kMaxFolderEntries ? -ENOSPC : 0;
}

// A null existing means the recorder has no such file. Nothing is registered until every step has
// worked, so a failure leaves no handle behind.
int MountFileSystem::OpenForWriting(const MountPath& path, int flags, bool created,
                                    const Found* existing, std::uint64_t& handle) {
    auto file = std::make_shared<OpenFile>();
    file->path = path;
    file->writable = true;
    file->local = m_copies.NewFile();
    if (!file->local) {
        return -EIO;
    }
    // Sets the limit for Write, Truncate and SendFile: with 1000 bytes free and an old file of
    // 500, the new one may grow to 1500.
    std::uint64_t free = 0;
    if (const int result = FreeBytes(path.area, free); result != 0) {
        return result;
    }
    // The file it replaces gives its space back.
    file->room = std::min<std::uint64_t>(kMaxFileBytes, free + (existing ? existing->size : 0));
    file->modified = std::time(nullptr);
    // A new or emptied file has to be sent even if nothing is written to it, while one opened with
    // its old contents waits for a first change.
    file->dirty = created || (flags & O_TRUNC) != 0;
    if (existing) {
        file->onRecorder = true;
        file->modified = existing->modified;
        // A transfer replaces the whole file, so the old bytes must be here before a part is
        // changed: altering one byte means fetching everything and sending everything.
        if ((flags & O_TRUNC) == 0) {
            std::shared_ptr<RecorderCopy> copy;
            if (const int result = FetchCopy(path, *existing, copy); result != 0) {
                return result;
            }
            if (!CopyContents(copy->file->Fd(), file->local->Fd())) {
                return -EIO;
            }
        }
    }
    handle = Register(std::move(file));
    return 0;
}

int MountFileSystem::Open(std::string_view pathText, int flags, std::uint64_t& handle) {
    MountPath path;
    if (const int result = ParseMountPath(pathText, path); result != 0) {
        return result;
    }
    if (path.root || path.IsArea()) {
        return -EISDIR;
    }
    // O_RDWR counts as writing, so such a handle reads from the private file and sees its own
    // changes.
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    if (const auto unsent = Unsent(path.wire)) {
        // Not on the recorder yet: a reader sees what its writer has written so far.
        if (!reading) {
            return OpenForWriting(path, flags, true, nullptr, handle);
        }
        auto file = std::make_shared<OpenFile>();
        file->path = path;
        file->copy = std::make_shared<RecorderCopy>();
        // The reader shares the writer's file itself, so later writes show up too. This copy is
        // never given to Keep, because its contents can still change.
        file->copy->file = unsent->local;
        file->modified = unsent->modified.load();
        handle = Register(std::move(file));
        return 0;
    }
    Found found;
    if (const int result = Lookup(path, found); result != 0) {
        return result;
    }
    if (found.folder) {
        return -EISDIR;
    }
    if (!reading) {
        return OpenForWriting(path, flags, false, &found, handle);
    }
    auto file = std::make_shared<OpenFile>();
    file->path = path;
    file->onRecorder = true;
    file->modified = found.modified;
    // Fetched in full before the open returns, so later reads touch only the local file.
    if (const int result = FetchCopy(path, found, file->copy); result != 0) {
        return result;
    }
    handle = Register(std::move(file));
    return 0;
}

int MountFileSystem::Create(std::string_view pathText, int flags, std::uint64_t& handle) {
    MountPath path;
    if (const int result = ParseMountPath(pathText, path); result != 0) {
        return result;
    }
    if (const int result = CheckNewName(path); result != 0) {
        return result;
    }
    Found found;
    // -ENOENT is the outcome wanted here; other errors are passed on, so that a recorder that did
    // not answer is not taken for a free name.
    const int looked = Lookup(path, found);
    if (looked == 0) {
        if (found.folder) {
            return -EISDIR;
        }
        if ((flags & O_EXCL) != 0) {
            return -EEXIST;
        }
        // Without O_EXCL, creating a name that exists is an ordinary open for writing.
        return OpenForWriting(path, flags, false, &found, handle);
    }
    if (looked != -ENOENT) {
        return looked;
    }
    // Lookup does not see files still to be sent, so an exclusive create needs this second check.
    if (Unsent(path.wire) && (flags & O_EXCL) != 0) {
        return -EEXIST;
    }
    if (const int result = CheckRoomForEntry(path); result != 0) {
        return result;
    }
    return OpenForWriting(path, flags, true, nullptr, handle);
}

int MountFileSystem::Read(std::uint64_t handle, char* buffer, std::size_t size,
                          std::int64_t offset) {
    const auto file = Handle(handle);
    if (!file) {
        return -EBADF;
    }
    // No lock is needed, as pread does not move a shared offset. It returns fewer bytes near the
    // end of the file and 0 past it.
    const ssize_t n = ::pread(file->Fd(), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int MountFileSystem::Write(std::uint64_t handle, const char* buffer, std::size_t size,
                           std::int64_t offset) {
    const auto file = Handle(handle);
    if (!file || !file->writable) {
        return -EBADF;
    }
    const std::lock_guard lock(file->mutex);
    // With room for 1000 bytes, 100 bytes at offset 900 still fit and 101 do not. The refusal
    // stays with the handle, and SendFile returns it instead of sending.
    if (static_cast<std::uint64_t>(offset) + size > file->room) {
        file->refusedWrite =
            static_cast<std::uint64_t>(offset) + size > kMaxFileBytes ? -EFBIG : -ENOSPC;
        return file->refusedWrite;
    }
    const ssize_t n = ::pwrite(file->local->Fd(), buffer, size, offset);
    if (n < 0) {
        return -errno;
    }
    file->dirty = true;
    file->modified = std::time(nullptr);
    return static_cast<int>(n);
}

// The caller must hold the file's mutex. It is kept while waiting for the session, so code inside
// Run must not take the mutex of an open file.
int MountFileSystem::SendFile(OpenFile& file) {
    if (file.refusedWrite != 0) {
        return file.refusedWrite;
    }
    const std::uint64_t size = FileSize(file.local->Fd());
    if (size == 0) {
        // The recorder keeps no empty files; an empty file it is not given stays unsaid.
        return -ENOTSUP;
    }
    if (size > file.room) {
        return -ENOSPC;
    }
    return m_session.Run([&]() -> int {
        // The recorder puts the file in place only once all of it has come with a matching
        // checksum; a transfer that ends early leaves the old file, or none.
        LinkStatus status = LinkBeginDownload(file.local->ProcPath(), file.path.wire);
        while (status == LinkStatus::Running) {
            std::uint32_t step = 0;
            status = LinkContinueDownload(step);
        }
        // The caches go before onRecorder is set. The other way round, a lookup in between could
        // miss the file both in the old listing and in Unsent.
        Changed();
        if (status == LinkStatus::Ok) {
            file.onRecorder = true;
        }
        return ErrnoOf(status);
    });
}

// This runs for each close of a descriptor, so it may come several times for one handle; dirty
// makes sure that unchanged contents are sent only once. Writes to the handle wait during the
// transfer, while reads and attributes do not.
int MountFileSystem::Flush(std::uint64_t handle) {
    const auto file = Handle(handle);
    if (!file) {
        return -EBADF;
    }
    const std::lock_guard lock(file->mutex);
    if (!file->writable || !file->dirty || file->discarded) {
        return 0;
    }
    // Said once: the caller has its error, and a retry would say the same.
    file->dirty = false;
    return SendFile(*file);
}

int MountFileSystem::Release(std::uint64_t handle) {
    std::shared_ptr<OpenFile> file;
    {
        const std::lock_guard lock(m_filesMutex);
        const auto it = m_files.find(handle);
        if (it == m_files.end()) {
            return -EBADF;
        }
        file = it->second;
    }
    {
        const std::lock_guard lock(file->mutex);
        // Covers changes that no Flush has picked up. The result of this transfer is not returned.
        if (file->writable && file->dirty && !file->discarded) {
            file->dirty = false;
            SendFile(*file);
        }
    }
    // The handle goes only after the transfer, so a new file stays visible through Unsent until
    // then. The table is not locked during the transfer.
    const std::lock_guard lock(m_filesMutex);
    m_files.erase(handle);
    return 0;
}

int MountFileSystem::Truncate(std::string_view pathText, std::int64_t size, std::uint64_t handle) {
    if (size < 0) {
        return -EINVAL;
    }
    // With a writable handle only the private file changes, and the recorder gets it at the next
    // Flush. A larger size fills the gap with zero bytes.
    if (const auto file = Handle(handle); file && file->writable) {
        const std::lock_guard lock(file->mutex);
        if (static_cast<std::uint64_t>(size) > file->room) {
            file->refusedWrite = -ENOSPC;
            return -ENOSPC;
        }
        if (::ftruncate(file->local->Fd(), size) != 0) {
            return -errno;
        }
        file->dirty = true;
        return 0;
    }
    std::uint64_t opened = 0;
    // Without such a handle the file is opened for writing, cut through its new handle, sent and
    // released again.
    if (const int result = Open(pathText, O_WRONLY, opened); result != 0) {
        return result;
    }
    int result = Truncate(pathText, size, opened);
    if (result == 0) {
        // Sent here rather than left to Release, because only Flush returns the error. A size of 0
        // ends in -ENOTSUP, as SendFile refuses empty files.
        result = Flush(opened);
    }
    Release(opened);
    return result;
}

int MountFileSystem::Unlink(std::string_view pathText) {
    MountPath path;
    if (const int result = ParseMountPath(pathText, path); result != 0) {
        return result;
    }
    if (path.root || path.IsArea()) {
        return -EISDIR;
    }
    Found found;
    const int looked = Lookup(path, found);
    // A file that was never sent has nothing to delete on the recorder. It is only marked: Flush
    // and Release then skip it, open handles go on working, and its bytes go with the last owner.
    if (looked == -ENOENT) {
        if (const auto unsent = Unsent(path.wire)) {
            unsent->discarded = true;
            return 0;
        }
    }
    if (looked != 0) {
        return looked;
    }
    if (found.folder) {
        return -EISDIR;
    }
    return m_session.Run([&]() -> int { return FinishChange(LinkDeleteFile(path.wire)); });
}

int MountFileSystem::MakeDirectory(std::string_view pathText) {
    MountPath path;
    if (const int result = ParseMountPath(pathText, path); result != 0) {
        return result;
    }
    if (const int result = CheckNewName(path); result != 0) {
        return result;
    }
    Found found;
    const int looked = Lookup(path, found);
    // A file still being written already owns its name, though the recorder does not know it yet.
    if (looked == 0 || Unsent(path.wire)) {
        return -EEXIST;
    }
    if (looked != -ENOENT) {
        return looked;
    }
    if (const int result = CheckRoomForEntry(path); result != 0) {
        return result;
    }
    return m_session.Run([&]() -> int { return FinishChange(LinkMakeFolder(path.wire)); });
}

int MountFileSystem::RemoveDirectory(std::string_view pathText) {
    MountPath path;
    if (const int result = ParseMountPath(pathText, path); result != 0) {
        return result;
    }
    if (path.root || path.IsArea()) {
        return -EBUSY;
    }
    Found found;
    if (const int result = Lookup(path, found); result != 0) {
        return result;
    }
    if (!found.folder) {
        return -ENOTDIR;
    }
    std::shared_ptr<const FolderContents> contents;
    // Calls ListFolder and not Contents, since a stale listing could make a filled folder look
    // empty.
    if (const int result = ListFolder(path.WireFolder(), contents); result != 0) {
        return result;
    }
    // entryCount includes names that were left out of the list, so a folder holding only such
    // names is not taken for empty.
    if (contents->entryCount > 0) {
        return -ENOTEMPTY;
    }
    return m_session.Run([&]() -> int {
        std::string folder = path.wire;
        // Without its contents: a folder that is not empty is refused, never emptied.
        return FinishChange(LinkDeleteFolder(folder, false));
    });
}

int MountFileSystem::Rename(std::string_view fromText, std::string_view toText,
                            unsigned int flags) {
    constexpr unsigned int kNoReplace = 1;  // RENAME_NOREPLACE
    // Other flags, such as the one for exchanging two names, are refused rather than ignored.
    if ((flags & ~kNoReplace) != 0) {
        return -EINVAL;
    }
    MountPath from;
    MountPath to;
    if (const int result = ParseMountPath(fromText, from); result != 0) {
        return result;
    }
    if (const int result = ParseMountPath(toText, to); result != 0) {
        return result;
    }
    if (from.root || from.IsArea()) {
        return -EBUSY;
    }
    if (const int result = CheckNewName(to); result != 0) {
        return result;
    }
    Found source;
    // Only files on the recorder can be renamed; one that is still unsent ends here with -ENOENT.
    if (const int result = Lookup(from, source); result != 0) {
        return result;
    }
    // The recorder renames within a folder; a move elsewhere is a copy, which mv makes.
    if (!SameWireFolder(from.parentWireFolder, to.parentWireFolder)) {
        return -EXDEV;
    }
    if (from.wire == to.wire) {
        return 0;
    }
    Found target;
    const int looked = Lookup(to, target);
    // Lookup ignores ASCII case, so renaming "a.txt" to "A.txt" can find the source itself. When
    // SameWireFolder takes both paths for the same, nothing is replaced, as deleting the target
    // would delete the source.
    const bool replaces = looked == 0 && !SameWireFolder(from.wire, to.wire);
    if (looked != 0 && looked != -ENOENT) {
        return looked;
    }
    if (replaces) {
        if ((flags & kNoReplace) != 0) {
            return -EEXIST;
        }
        // A file cannot replace a folder, nor a folder a file; the error tells which of the two
        // the target is.
        if (target.folder != source.folder) {
            return target.folder ? -EISDIR : -ENOTDIR;
        }
        if (target.folder) {
            std::shared_ptr<const FolderContents> contents;
            if (const int result = ListFolder(to.WireFolder(), contents); result != 0) {
                return result;
            }
            if (contents->entryCount > 0) {
                return -ENOTEMPTY;
            }
        }
    }
    return m_session.Run([&]() -> int {
        if (replaces) {
            std::string folder = to.wire;
            // The target is removed first, within the same Run as the rename. If that fails, the
            // rename is not tried and the source keeps its name.
            if (const int removed = FinishChange(target.folder ? LinkDeleteFolder(folder, false)
                                                               : LinkDeleteFile(to.wire));
                removed != 0) {
                return removed;
            }
        }
        // The new name is passed without a folder, which is enough because both paths were found
        // to lie in the same one.
        return FinishChange(LinkRename(from.wire, to.wireName));
    });
}

int MountFileSystem::StatFileSystem(std::string_view pathText, struct statvfs& result) {
    MountPath path;
    if (const int parsed = ParseMountPath(pathText, path); parsed != 0) {
        return parsed;
    }
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    const int status = m_session.Run([&]() -> int {
        DriveInfo info;
        if (const LinkStatus read = LinkReadDriveInfo(path.area, info); read != LinkStatus::Ok) {
            return ErrnoOf(read);
        }
        total = info.TotalBytes();
        free = info.FreeBytes();
        return 0;
    });
    if (status != 0) {
        return status;
    }
    // Sizes are given in whole blocks and rounded down: 1000000 free bytes are 1953 blocks. Free
    // and available are equal, as nothing is held back for a privileged user.
    constexpr unsigned long kBlock = 512;
    result = {};
    result.f_bsize = kBlock;
    result.f_frsize = kBlock;
    result.f_blocks = total / kBlock;
    result.f_bfree = free / kBlock;
    result.f_bavail = free / kBlock;
    // Programs that ask pathconf learn the recorder's limit on names.
    result.f_namemax = kMaxDeviceNameChars;
    return 0;
}

int MountFileSystem::ChangeMode(std::string_view pathText, mode_t mode, std::uint64_t handle) {
    struct stat attributes {};
    // Looked up first, so a path that does not exist gives its own error and not -EPERM.
    if (const int result = GetAttributes(pathText, attributes, handle); result != 0) {
        return result;
    }
    // The recorder keeps no modes: only the one it shows can be set.
    return (mode & 07777) == (attributes.st_mode & 07777) ? 0 : -EPERM;
}

int MountFileSystem::ChangeOwner(std::string_view pathText, uid_t uid, gid_t gid,
                                 std::uint64_t handle) {
    struct stat attributes {};
    if (const int result = GetAttributes(pathText, attributes, handle); result != 0) {
        return result;
    }
    // An id of -1 asks for no change, so "chown :group" passes the user test. Naming the present
    // owner succeeds as well, and any other id gives -EPERM.
    const bool sameUser = uid == static_cast<uid_t>(-1) || uid == m_uid;
    const bool sameGroup = gid == static_cast<gid_t>(-1) || gid == m_gid;
    return sameUser && sameGroup ? 0 : -EPERM;
}

int MountFileSystem::SetTimes(std::string_view pathText, const struct timespec* times,
                              std::uint64_t handle) {
    const auto isNow = [](const struct timespec& t) { return t.tv_nsec == UTIME_NOW; };
    const auto isOmitted = [](const struct timespec& t) { return t.tv_nsec == UTIME_OMIT; };
    // With both times omitted there is nothing to set, so this succeeds without looking at the
    // path.
    if (times != nullptr && isOmitted(times[0]) && isOmitted(times[1])) {
        return 0;
    }
    // The recorder stamps a file with the time it arrives: "now" holds for a file still to
    // be sent, and nothing else can be set.
    const bool now = times == nullptr || ((isNow(times[0]) || isOmitted(times[0])) &&
                                          (isNow(times[1]) || isOmitted(times[1])));
    std::shared_ptr<OpenFile> file = Handle(handle);
    if (!file) {
        MountPath path;
        if (const int result = ParseMountPath(pathText, path); result != 0) {
            return result;
        }
        // Without a handle, a file still being written can be found by its path.
        file = path.root || path.IsArea() ? nullptr : Unsent(path.wire);
        if (!file) {
            struct stat attributes {};
            // Run only for its error, so that a missing path is reported as missing.
            if (const int result = GetAttributes(pathText, attributes, 0); result != 0) {
                return result;
            }
        }
    }
    // modified is atomic, so it is set without the file's mutex and does not wait behind a
    // transfer. A given time, or "now" for a file that is not open for writing here, falls through
    // to -EPERM.
    if (now && file && file->writable) {
        file->modified = std::time(nullptr);
        return 0;
    }
    return -EPERM;
}

}  // namespace kemo::mount
