// SPDX-License-Identifier: MIT
#pragma once

// Recorder files dragged out of KEMO to another program (the desktop's file manager, the
// desktop): the drag offers them as local files, which KEMO uploads into a private folder the
// first time the drop target asks for them, under the progress window, before the drop
// completes. KEMO's own panes keep reading the recorder's own type and never start it.

#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QTemporaryDir;

namespace kemo::app {

class CMainFrame;

// The private folders of the drags out: each made with mode 700 below XDG_RUNTIME_DIR (the
// system's temporary folder without one) and removed with all it holds once its drag has ended
// and the target had time to copy: when a later drag out uploads, a while after the drag, and
// at the latest when KEMO ends (or, after a KEMO that was killed, when the next one starts).
class DragOutFolders : public QObject {
    Q_OBJECT
public:
    explicit DragOutFolders(QObject* parent);
    ~DragOutFolders() override;

    // A new, empty folder for one drag; empty when none could be made.
    QString Make();
    // The drag of the folder has ended: it goes after a while.
    void Release(const QString& folder);
    // Every folder whose drag has ended goes now.
    void RemoveReleased();
    // How many folders are kept at the moment (tests use it).
    int Count() const { return static_cast<int>(m_folders.size()); }

private:
    struct Folder;
    void Remove(const QString& folder);
    std::vector<std::unique_ptr<Folder>> m_folders;
};

// What a drag of recorder files carries: their device paths in KEMO's own type, and the files
// themselves (text/uri-list), uploaded through the frame when a target first asks for them.
class RecorderDragMime : public QMimeData {
    Q_OBJECT
public:
    RecorderDragMime(CMainFrame& frame, DragOutFolders& folders, std::vector<QString> devicePaths);
    ~RecorderDragMime() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // Uploads the files into the drag's folder, running the frame's steps until the batch has
    // ended; the uri-list of those that arrived.
    QByteArray Upload() const;

    QPointer<CMainFrame> m_frame;
    QPointer<DragOutFolders> m_folders;
    std::vector<QString> m_devicePaths;
    mutable QString m_folder;
    mutable QByteArray m_uriList;
    mutable bool m_uploaded = false;
    mutable bool m_uploading = false;
};

}  // namespace kemo::app
