// SPDX-License-Identifier: MIT
#include "ReplaceQuestion.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/DeviceNameText.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"
#include "link/DeviceText.h"
#include "link/ListingFormat.h"

namespace kemo::app {

namespace {

// Who holds a name on the recorder: an entry it lists (a folder or not), or a file of the
// batch that is to take it.
struct NameHolder {
    bool folder = false;
    QString batchFile;  // the PC file of the batch; empty for a listed entry
};

// The recorder's names in one folder, upper-cased (its file system ignores letter case, so
// a.wav would land on A.WAV), each with whether it is a folder. Empty when the folder cannot be
// read (it does not exist yet).
std::map<QString, NameHolder> DeviceNamesIn(CMainFrame& frame, const QString& folder) {
    std::map<QString, NameHolder> names;
    const auto wire = ToDeviceText(EnsureTrailingBackslash(folder).toStdString());
    if (!wire) {
        return names;
    }
    auto buffer = std::make_unique<ListingBuffer>();
    std::uint32_t count = 0;
    if (frame.Door().ReadListing(*wire, count, *buffer) != LinkStatus::Ok) {
        return names;
    }
    std::vector<ListingRecord> records;
    ParseListing(std::span<const std::uint8_t>(buffer->bytes.data(), buffer->length), count,
                 records);
    for (const ListingRecord& record : records) {
        if (!IsDotEntry(record.name)) {
            names.emplace(QString::fromStdString(FromDeviceText(record.name)).toUpper(),
                          NameHolder{record.IsFolder(), QString()});
        }
    }
    return names;
}

// The size the upload of a recorder file added to the total: the shown entry's.
std::uint64_t DeviceEntrySize(const CZLDDoc& doc, const QString& devicePath) {
    if (const DeviceEntryList* entries = doc.GetDeviceEntries()) {
        for (const DeviceEntry& entry : *entries) {
            if (entry.path == devicePath) {
                return entry.size;
            }
        }
    }
    return 0;
}

// What stands at a batch file's target: nothing, a file the user may replace, or something
// no file may replace (a folder above all), which is never offered and never touched.
enum class Target { Free, File, NotAFile, BatchFile };

Target PcTarget(const QString& path) {
    const QFileInfo target(path);
    if (!target.exists() && !target.isSymLink()) {
        return Target::Free;
    }
    return target.isFile() ? Target::File : Target::NotAFile;  // a link to a file is a file
}

}  // namespace

bool ReplaceQuestion::MayReplace(const QString& name) {
    return Ask(
        Text("MESSAGE_CAPTION", "IDS_REPLACE_FILE"),
        QStringLiteral("'") + name + QStringLiteral("' ") + Text("ETC", "IDS_REPLACE_THE_FILE"));
}

bool ReplaceQuestion::MayTakeTheSameName(const QString& first, const QString& second,
                                         const QString& stored) {
    const auto quoted = [](const QString& name) { return QStringLiteral("'%1'").arg(name); };
    return Ask(Text("MESSAGE_CAPTION", "IDS_ONE_NAME_ON_RECORDER"),
               Text("ETC", "IDS_TWO_FILES_ONE_NAME") + QLatin1Char('\n') + quoted(first) +
                   QLatin1Char('\n') + quoted(second) + QStringLiteral("\n\n") +
                   Text("ETC", "IDS_NAME_ON_RECORDER") + QLatin1Char(' ') + quoted(stored) +
                   QStringLiteral("\n\n") + Text("ETC", "IDS_REPLACE_OR_SKIP_SAME_NAME"));
}

bool ReplaceQuestion::Ask(const QString& caption, const QString& text) {
    if (m_cancelled) {
        return false;
    }
    if (m_all) {
        return true;
    }
    if (m_skipAll) {
        return false;
    }
    const BoxAnswer answer =
        ShowMessageBox(&m_frame, caption, text, BoxIcon::Question, BoxButtons::ReplaceSkip);
    switch (answer) {
        case BoxAnswer::Replace:
        case BoxAnswer::Yes:
            return true;
        case BoxAnswer::ReplaceAll:
            m_all = true;
            return true;
        case BoxAnswer::SkipAll:
            m_skipAll = true;
            return false;
        case BoxAnswer::Skip:
        case BoxAnswer::No:
            return false;
        case BoxAnswer::Ok:
        case BoxAnswer::Cancel:
            break;
    }
    m_cancelled = true;
    return false;
}

bool ConfirmReplacements(CMainFrame& frame, bool download) {
    ReplaceQuestion question(frame);
    std::map<QString, std::map<QString, NameHolder>> deviceFolders;  // read once per folder
    std::vector<QString> pcPaths;
    std::vector<QString> devicePaths;
    QStringList notFiles;
    QStringList sameName;
    std::uint64_t skippedBytes = 0;
    const QDir pcShown(frame.Document().GetPcPath());
    for (int i = 0; i < frame.TransferCount(); ++i) {
        const QString& pc = frame.m_aTransferPcPath[static_cast<std::size_t>(i)];
        const QString& device = frame.m_aTransferDevicePath[static_cast<std::size_t>(i)];
        Target target = Target::Free;
        // The recorder keeps every name cut to its length: a long name meets the entry of the
        // cut one, and two files of one batch can meet on the same entry.
        const QString stored = download ? StoredDevicePath(device) : QString();
        std::map<QString, NameHolder>* planned = nullptr;
        QString holder;  // the batch's file that takes the name first
        if (download) {
            const QString folder = ParentFolder(stored);
            auto found = deviceFolders.find(folder);
            if (found == deviceFolders.end()) {
                found = deviceFolders.emplace(folder, DeviceNamesIn(frame, folder)).first;
            }
            planned = &found->second;
            const auto name = planned->find(LastPathComponent(stored).toUpper());
            if (name != planned->end()) {
                holder = name->second.batchFile;
                target = !holder.isEmpty()     ? Target::BatchFile
                         : name->second.folder ? Target::NotAFile
                                               : Target::File;
            }
        } else {
            target = PcTarget(pc);
        }
        // Two files of the batch meet on one name: the question says so, with both.
        const bool skipped =
            target == Target::NotAFile ||
            (target == Target::File &&
             !question.MayReplace(LastPathComponent(download ? stored : pc))) ||
            (target == Target::BatchFile &&
             !question.MayTakeTheSameName(pcShown.relativeFilePath(holder),
                                          pcShown.relativeFilePath(pc), LastPathComponent(stored)));
        if (skipped) {
            if (question.Cancelled()) {
                frame.ClearTransferQueue();
                return false;
            }
            if (target == Target::NotAFile) {
                // Named as the user picked them: below the PC folder shown, or as listed.
                notFiles << (download ? pcShown.relativeFilePath(pc) : LastPathComponent(pc));
            } else if (target == Target::BatchFile) {
                sameName << pcShown.relativeFilePath(pc);
            }
            skippedBytes += download ? static_cast<std::uint64_t>(QFileInfo(pc).size())
                                     : DeviceEntrySize(frame.Document(), device);
            continue;
        }
        if (planned != nullptr) {
            (*planned)[LastPathComponent(stored).toUpper()] = NameHolder{false, pc};
        }
        pcPaths.push_back(pc);
        devicePaths.push_back(device);
    }
    frame.m_aTransferPcPath = std::move(pcPaths);
    frame.m_aTransferDevicePath = std::move(devicePaths);
    frame.m_nTransferTotal -= std::min(skippedBytes, frame.m_nTransferTotal);
    frame.AddToBatchNote("IDS_MSG_SKIPPED_NOT_A_FILE", notFiles);
    frame.AddToBatchNote("IDS_MSG_SKIPPED_SAME_NAME", sameName);
    return true;
}

}  // namespace kemo::app
