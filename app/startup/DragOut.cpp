// SPDX-License-Identifier: MIT
#include "DragOut.h"

#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/lists/DragAndDrop.h"
#include "app/paths/PathHelpers.h"
#include "devicepane/DeviceListView.h"

namespace kemo::app {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// A file manager copies what it was given after the drop, and may first ask the user about
// files of the same name: the folder stays that long.
constexpr int kKeepAfterDragMs = 10 * 60 * 1000;

QString PrivateBase() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
}

QString WithoutTrailingBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) ? path.chopped(1) : path;
}

}  // namespace

// ---- private folders ---------------------------------------------------------------------------

struct DragOutFolders::Folder {
    std::unique_ptr<QTemporaryDir> dir;
    bool released = false;
};

DragOutFolders::DragOutFolders(QObject* parent) : QObject(parent) {
    // Left by a KEMO that was killed: below the session's runtime folder only one KEMO runs,
    // so none of them belongs to a drag still going on.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) {
        return;
    }
    const QFileInfoList left = QDir(runtime).entryInfoList(
        {QStringLiteral("kemo-drag-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& folder : left) {
        if (!folder.isSymLink() && folder.ownerId() == ::getuid()) {
            QDir(folder.filePath()).removeRecursively();
        }
    }
}

// Each QTemporaryDir removes its folder with what it holds.
DragOutFolders::~DragOutFolders() = default;

QString DragOutFolders::Make() {
    auto dir = std::make_unique<QTemporaryDir>(PrivateBase() + QStringLiteral("/kemo-drag-XXXXXX"));
    if (!dir->isValid()) {
        return QString();
    }
    // No other user may read a recording on its way out.
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = dir->path();
    m_folders.push_back(std::make_unique<Folder>(Folder{std::move(dir), false}));
    return path;
}

void DragOutFolders::Release(const QString& folder) {
    for (const auto& kept : m_folders) {
        if (kept->dir->path() == folder) {
            kept->released = true;
        }
    }
    QTimer::singleShot(kKeepAfterDragMs, this, [this, folder] { Remove(folder); });
}

void DragOutFolders::RemoveReleased() {
    std::erase_if(m_folders, [](const auto& kept) { return kept->released; });
}

void DragOutFolders::Remove(const QString& folder) {
    std::erase_if(m_folders, [&folder](const auto& kept) { return kept->dir->path() == folder; });
}

// ---- the drag's data ---------------------------------------------------------------------------

RecorderDragMime::RecorderDragMime(CMainFrame& frame, DragOutFolders& folders,
                                   std::vector<QString> devicePaths)
    : m_frame(&frame), m_folders(&folders), m_devicePaths(std::move(devicePaths)) {
    QStringList lines;
    for (const QString& path : m_devicePaths) {
        lines.append(path);
    }
    setData(QLatin1String(kRecorderItemsMimeType), lines.join(QLatin1Char('\n')).toUtf8());
}

RecorderDragMime::~RecorderDragMime() {
    if (m_folders && !m_folder.isEmpty()) {
        m_folders->Release(m_folder);
    }
}

QStringList RecorderDragMime::formats() const {
    QStringList types = QMimeData::formats();
    if (!types.contains(kUriList)) {
        types.append(kUriList);
    }
    return types;
}

bool RecorderDragMime::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant RecorderDragMime::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kUriList) {
        return QMimeData::retrieveData(mimeType, type);
    }
    // A target may ask again, also while the files are on their way: one upload per drag.
    if (!m_uploaded && !m_uploading) {
        m_uploading = true;
        m_uriList = Upload();
        m_uploading = false;
        m_uploaded = true;
    }
    return m_uriList.isEmpty() ? QVariant() : QVariant(m_uriList);
}

QByteArray RecorderDragMime::Upload() const {
    if (!m_frame || !m_folders || !m_frame->MayUseDevice()) {
        return {};
    }
    CZLDDoc& doc = m_frame->Document();
    const DeviceEntryList* shown = doc.GetDeviceEntries();
    if (shown == nullptr) {
        return {};
    }
    // Only files of the folder the device list shows can be uploaded from it.
    std::vector<const DeviceEntry*> entries;
    QStringList names;
    for (const QString& path : m_devicePaths) {
        if (WithoutTrailingBackslash(ParentFolder(path)) !=
            WithoutTrailingBackslash(doc.GetDevicePath())) {
            continue;
        }
        const QString name = LastPathComponent(path);
        const auto found = std::find_if(shown->begin(), shown->end(), [&](const DeviceEntry& e) {
            return !e.isFolder && e.name == name;
        });
        if (found != shown->end()) {
            entries.push_back(&*found);
            names.append(found->shownName);
        }
    }
    if (entries.empty()) {
        return {};
    }
    // Earlier drags have had their time: their folders go before a new one is filled.
    m_folders->RemoveReleased();
    m_folder = m_folders->Make();
    if (m_folder.isEmpty()) {
        return {};
    }
    m_frame->m_bUploadOutOfSight = true;
    if (!m_frame->DeviceListView()->UploadInto(m_folder, entries)) {
        if (m_frame) {
            m_frame->m_bUploadOutOfSight = false;
        }
        return {};
    }
    // The target waits for its data: the frame's steps run here until the batch has ended.
    if (m_frame->OperationRunning()) {
        QEventLoop loop;
        QObject::connect(m_frame.data(), &CMainFrame::OperationEnded, &loop, &QEventLoop::quit);
        QObject::connect(m_frame.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // What arrived: an upload is put in place only once complete and verified.
    QByteArray uris;
    for (const QString& name : names) {
        const QString path = QDir(m_folder).filePath(name);
        if (QFileInfo(path).isFile()) {
            uris += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        }
    }
    return uris;
}

}  // namespace kemo::app
