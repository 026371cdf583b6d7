// SPDX-License-Identifier: MIT
#include "PcFolderReading.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>

#include "app/texts/PcTypeName.h"

namespace kemo::app {
namespace {

// The directory stream, closed with its owner.
class DirectoryStream {
public:
    explicit DirectoryStream(const QByteArray& path) : m_dir(::opendir(path.constData())) {}
    ~DirectoryStream() {
        if (m_dir != nullptr) {
            ::closedir(m_dir);
        }
    }
    // A second owner of the same DIR* would close it twice, so the stream can't be copied.
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* Get() const { return m_dir; }

private:
    DIR* m_dir;
};

}  // namespace

std::vector<PcEntry> ReadPcFolderEntries(const QString& folder, bool withHidden,
                                         const QString& folderType) {
    std::vector<PcEntry> entries;
    const QString base = QDir(folder).path();
    // Only the root already ends in a slash: "/" stays as it is and gives "/etc", while "/home"
    // becomes "/home/" so that names can be appended directly.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    DirectoryStream stream(QFile::encodeName(base));
    if (stream.Get() == nullptr) {
        // A folder that can't be opened gives the same empty result as an empty folder; the caller
        // can't tell them apart.
        return entries;
    }
    // The descriptor belongs to the stream and must not be closed separately. With it, each name
    // is looked up in the open directory itself, without building a full path.
    const int dirFd = ::dirfd(stream.Get());
    QHash<QString, QString> fileTypes;  // by ending: one text for all the entries that share it
    while (const dirent* found = ::readdir(stream.Get())) {
        const char* raw = found->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0 ||
            (raw[0] == '.' && !withHidden)) {
            continue;
        }
        PcEntry entry;
        entry.name = QFile::decodeName(raw);
        entry.path = prefix + entry.name;
        struct stat info {};
        // Flag 0 follows links. On failure `known` is false, so the entry takes the file branch
        // and keeps its name and type.
        const bool known = ::fstatat(dirFd, raw, &info, 0) == 0;
        entry.isFolder = known && S_ISDIR(info.st_mode);
        if (entry.isFolder) {
            entry.type = folderType;
        } else {
            const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
            // "a.tar.gz" gives "gz", ".profile" gives "profile", and a name without a dot shares
            // the empty ending. Case counts: "TXT" and "txt" are separate keys.
            const QString ending = dot < 0 ? QString() : entry.name.mid(dot + 1);
            auto type = fileTypes.find(ending);
            if (type == fileTypes.end()) {
                type = fileTypes.insert(ending, PcFileTypeName(entry.name));
            }
            entry.type = *type;
            if (known) {
                entry.size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
            }
        }
        entry.modified = known ? info.st_mtime : 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace kemo::app
