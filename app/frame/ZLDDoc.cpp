// SPDX-License-Identifier: MIT
#include "ZLDDoc.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "CommandIds.h"
#include "MainFrame.h"
#include "PcFolderReading.h"
#include "RecorderWatcher.h"
#include "app/paths/FolderRemoval.h"
#include "app/paths/PathHelpers.h"
#include "app/paths/ProgramProfile.h"
#include "app/texts/PcTypeName.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"

namespace kemo::app {

namespace {

const QString kShowHiddenKey = QStringLiteral("Settings/ShowHiddenFiles");

}  // namespace

namespace {

// Each list's view mode and sort key, as the user left them; out-of-range values (an edited
// profile) fall back to the defaults.
struct ListSetting {
    const char* key;
    // A pointer to member lets one table serve both loading in the constructor and saving in
    // SaveListSettings; a new setting needs only a new row.
    int CZLDDoc::*member;
    // The highest value accepted, counted from 0. It has to agree with the offsets OnCommand
    // computes: four view modes give 3, the device list's three sort keys give 2.
    int last;
};
const ListSetting kListSettings[] = {
    {"View/PcViewMode", &CZLDDoc::m_nPcViewMode, 3},
    {"View/PcSortKey", &CZLDDoc::m_nPcSortKey, 3},
    {"View/DeviceViewMode", &CZLDDoc::m_nDeviceViewMode, 3},
    {"View/DeviceSortKey", &CZLDDoc::m_nDeviceSortKey, 2},
};

}  // namespace

// Hidden entries stay hidden until the user asks, as in other Linux file managers.
CZLDDoc::CZLDDoc() : m_bShowHidden(ProgramProfile().value(kShowHiddenKey, false).toBool()) {
    const QSettings profile = ProgramProfile();
    for (const ListSetting& setting : kListSettings) {
        bool ok = false;
        const int value = profile.value(QLatin1String(setting.key)).toInt(&ok);
        // A missing key or text that is no number leaves `ok` false, and a stored 7 for a view
        // mode exceeds 3; in both cases the member keeps the value it already had.
        if (ok && value >= 0 && value <= setting.last) {
            this->*setting.member = value;
        }
    }
}

// The view and sort commands change only the members, so their choices reach the profile when this
// runs. SetShowHidden, by contrast, writes its setting at once.
void CZLDDoc::SaveListSettings() const {
    QSettings profile = ProgramProfile();
    for (const ListSetting& setting : kListSettings) {
        profile.setValue(QLatin1String(setting.key), this->*setting.member);
    }
}

CZLDDoc::~CZLDDoc() = default;

void CZLDDoc::SetShowHidden(bool show) {
    // The flag has to change before anything is re-read, because ReadPcFolder takes it from the
    // member.
    m_bShowHidden = show;
    ProgramProfile().setValue(kShowHiddenKey, show);
    if (m_pPcTreeView != nullptr) {
        // The tree reads its folders again and lists the selected one.
        m_pPcTreeView->RefreshTree();
    } else {
        ReadPcFolder(m_strPcPath);
    }
}

DeviceEntryList& CZLDDoc::NewDeviceEntries() {
    // The previous list is destroyed here, so references and pointers into it must not be kept
    // across this call. The caller fills the returned list, which the document goes on owning.
    m_pDeviceEntries = std::make_unique<DeviceEntryList>();
    m_pDeviceEntries->reserve(10);
    return *m_pDeviceEntries;
}

// Makes `folder` the current PC path, replaces the entry list and then tells the pane, which
// therefore finds path and entries in step. An unreadable folder still becomes current, with an
// empty list.
void CZLDDoc::ReadPcFolder(const QString& folder) {
    SetPcPath(folder);
    m_pPcEntries = std::make_unique<PcEntryList>(
        ReadPcFolderEntries(folder, m_bShowHidden, Text("FILE_ETC", "IDS_FILE_FOLDER")));
    if (m_pPcListView != nullptr) {
        m_pPcListView->ShowPcEntries();
    }
}

bool CZLDDoc::DeletePcFile(const QString& path) {
    // On Linux the folder, not the file's own mode, decides whether it can go, so no mode is
    // changed first (through a link that would change another file's).
    return RemoveFileEntry(QFile::encodeName(path).toStdString());
}

bool CZLDDoc::CanListFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && QDir(folder).exists();
}

bool CZLDDoc::FileExistsInFolder(const QString& folder, const QString& fileName) {
    return !FindFileInFolder(folder, fileName).isEmpty();
}

// Goes through the whole listing because the comparison ignores case, which a plain existence test
// on a case-sensitive file system would not. Folders and hidden entries match too. The path
// returned has the spelling found on disk; if several names differ only in case, the first one
// listed wins. An empty string means no match.
QString CZLDDoc::FindFileInFolder(const QString& folder, const QString& fileName) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().compare(fileName, Qt::CaseInsensitive) == 0) {
            return entry.filePath();
        }
    }
    return QString();
}

// Asks the recorder on every call rather than returning a remembered state, and passes either
// outcome to the frame, so the display changes even when the caller only wants the answer. Without
// a frame the answer is false.
bool CZLDDoc::CheckConnection() {
    const bool connected =
        m_pMainFrame != nullptr && m_pMainFrame->Door().CheckConnection() == LinkStatus::Ok;
    if (m_pMainFrame != nullptr) {
        m_pMainFrame->ShowConnection(connected);
    }
    return connected;
}

bool CZLDDoc::CheckSdCard() {
    DriveInfo info;
    // Only the status of the request counts; the drive details are dropped. Any status other than
    // Ok is recorded in the frame as no card.
    const bool present = m_pMainFrame != nullptr && m_pMainFrame->Door().ReadDriveInfo(
                                                        DeviceArea::SdCard, info) == LinkStatus::Ok;
    if (m_pMainFrame != nullptr) {
        m_pMainFrame->m_bSdCardPresent = present ? 1 : 0;
    }
    return present;
}

// Returns the link status as a number, not the state that was read, which is discarded. Without a
// frame it reports SendFailed, as if the request had not gone out.
int CZLDDoc::ReadDeviceState() {
    DeviceStateBlock state{};
    return m_pMainFrame != nullptr ? ToInt(m_pMainFrame->Door().ReadDeviceState(state))
                                   : ToInt(LinkStatus::SendFailed);
}

// Empties both device panes after a lost connection and marks the frame idle. The list view is
// used without a check of its own, so it must be set whenever the tree view is.
void CZLDDoc::ResetDevicePanes() {
    if (m_pDeviceTreeView == nullptr || m_pMainFrame == nullptr) {
        return;
    }
    DeviceFolderTree* tree = m_pDeviceTreeView->Tree();
    tree->Empty();
    m_pMainFrame->m_bIdle = 1;
    m_pDeviceListView->DeleteAllItems();
    m_pDeviceListView->UpdateStatusStrip();
    // The first character of the device path names its storage: "E:\REC\A" gives "E", and the node
    // looked for is "E:\".
    const QString letter = m_strDevicePath.left(1);
    if (QTreeWidgetItem* storage = tree->FindNodeByPath(letter + QStringLiteral(":\\"))) {
        tree->SelectNode(storage);
    } else {
        // Nothing is shown, so nothing may be the target of a download any more.
        m_strDevicePath.clear();
    }
}

// Call this before a command that needs the recorder, and go on only when it returns true. A
// refusal because of a running operation shows no box; a failed connection does.
bool CZLDDoc::CheckBeforeDeviceCommand(QWidget* parent) {
    // While an operation runs the recorder is its own: the command is refused unseen.
    if (m_pMainFrame == nullptr || !m_pMainFrame->MayUseDevice()) {
        return false;
    }
    if (CheckConnection()) {
        return true;
    }
    // The panes are emptied before the box opens, so no entries of the lost recorder stand behind
    // it while the user reads.
    ResetDevicePanes();
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"), NotConnectedText(),
                   BoxIcon::Stop);
    return false;
}

void CZLDDoc::CheckConnectionCommand() {
    RebuildDeviceSide(true);
}

// The same rebuild as the command, but silent: the watcher calls it from its timer, so a pulled
// cable empties the panes without a box.
void CZLDDoc::FollowRecorderChange() {
    RebuildDeviceSide(false);
}

void CZLDDoc::RebuildDeviceSide(bool tellWhenNotConnected) {
    if (m_pDeviceTreeView == nullptr || m_pMainFrame == nullptr || !m_pMainFrame->MayUseDevice()) {
        return;
    }
    // The check comes first because the header is drawn from its result. Tree and list are then
    // emptied in either case, so entries from before a change of recorder can't remain.
    const bool connected = CheckConnection();
    m_pDeviceTreeView->ClearHeader();
    m_pDeviceTreeView->DrawHeader(connected);
    m_pDeviceTreeView->Tree()->Empty();
    m_pDeviceListView->DeleteAllItems();
    if (!connected) {
        if (tellWhenNotConnected) {
            ShowMessageBox(m_pMainFrame, QStringLiteral("KEMO"), NotConnectedText(), BoxIcon::Stop);
        }
        return;
    }
    // This step builds the storage nodes anew and relies on the tree having been emptied above.
    // Sorting follows once there is something to sort.
    m_pDeviceTreeView->RunFirstUpdate();
    m_pDeviceListView->ResortByCurrentKey();
}

void CZLDDoc::RunEditor() {
    const QString folder = ProgramFolder();
    const QString found = FindFileInFolder(folder, QStringLiteral("Tovex"));
    if (found.isEmpty()) {
        ShowMessageBox(m_pMainFrame, QStringLiteral("KEMO"),
                       folder + Text("LOADSTRING", "IDS_MSG_NOFILE"), BoxIcon::Stop);
        return;
    }
    // `found` carries the spelling on disk, so a file named "tovex" starts as well. Being
    // detached, the editor keeps running after this program ends.
    QProcess::startDetached(found, {});
}

// True means the id belongs to the document, even if the pane or helper concerned is not set and
// nothing visible happens. False is returned just for ids not listed here.
bool CZLDDoc::OnCommand(int id) {
    switch (id) {
        case cmd::kEditor:
            RunEditor();
            return true;
        case cmd::kCheckConnection:
            CheckConnectionCommand();
            return true;
        case cmd::kViewLargeIconDevice:
        case cmd::kViewSmallIconDevice:
        case cmd::kViewListDevice:
        case cmd::kViewDetailsDevice:
            // The mode is the distance from the group's first id, so the ids must stay consecutive
            // and in this order: kViewDetailsDevice gives 3. The member is set even without a
            // view, so the choice can still be saved.
            m_nDeviceViewMode = id - cmd::kViewLargeIconDevice;
            if (m_pDeviceListView != nullptr) {
                m_pDeviceListView->SetViewMode(m_nDeviceViewMode);
            }
            return true;
        case cmd::kSortNameDevice:
        case cmd::kSortSizeDevice:
        case cmd::kSortKindDevice:
            m_nDeviceSortKey = id - cmd::kSortNameDevice;
            if (m_pDeviceListView != nullptr) {
                m_pDeviceListView->SetSortKey(m_nDeviceSortKey);
            }
            return true;
        case cmd::kViewLargeIconPc:
        case cmd::kViewSmallIconPc:
        case cmd::kViewListPc:
        case cmd::kViewDetailsPc:
            m_nPcViewMode = id - cmd::kViewLargeIconPc;
            if (m_pPcListView != nullptr) {
                m_pPcListView->SetViewMode(m_nPcViewMode);
            }
            return true;
        case cmd::kSortNamePc:
        case cmd::kSortSizePc:
        case cmd::kSortKindPc:
        case cmd::kSortDatePc:
            m_nPcSortKey = id - cmd::kSortNamePc;
            if (m_pPcListView != nullptr) {
                // Unlike the device list, the PC list is not handed the key; the member has to be
                // set before this call.
                m_pPcListView->ResortByCurrentKey();
            }
            return true;
        case cmd::kInitSdCard:
        case cmd::kInitSystem:
        case cmd::kFirmwareUpdate:
            if (m_pMaintenance != nullptr) {
                m_pMaintenance->OnCommand(id);
            }
            return true;
        case cmd::kViewHiddenFiles:
            SetShowHidden(!m_bShowHidden);
            return true;
        case cmd::kHelp:
        case cmd::kWebSite:
            return true;
        default:
            return false;
    }
}

// Fills in the state of a menu or toolbar entry, using the same id offsets as OnCommand; a group
// renumbered in one must be changed in both. Without a frame, `idle` and `connected` are false and
// the entries that depend on them are disabled.
bool CZLDDoc::OnUpdateCommand(int id, CommandState& state) {
    const bool idle = m_pMainFrame != nullptr && m_pMainFrame->m_bIdle == 1;
    const bool connected = m_pMainFrame != nullptr && m_pMainFrame->m_bConnected == 1;
    switch (id) {
        case cmd::kCheckConnection:
        case cmd::kEditor:
        case cmd::kWebSite:
        case cmd::kFileSearch:
            state.enabled = idle;
            return true;
        case cmd::kInitSdCard:
        case cmd::kFirmwareUpdate:
        case cmd::kInitSystem:
            // These three act on the recorder itself, so being idle is not enough.
            state.enabled = idle && connected;
            return true;
        case cmd::kHelp:
            state.enabled = true;
            return true;
        case cmd::kViewHiddenFiles:
            state.checked = m_bShowHidden;
            return true;
        case cmd::kViewLargeIconDevice:
        case cmd::kViewSmallIconDevice:
        case cmd::kViewListDevice:
        case cmd::kViewDetailsDevice:
            // The subtraction is done before the comparison, so exactly one entry of the group is
            // checked: with mode 2, kViewListDevice is and the other three are not.
            state.checked = id - cmd::kViewLargeIconDevice == m_nDeviceViewMode;
            return true;
        case cmd::kSortNameDevice:
        case cmd::kSortSizeDevice:
        case cmd::kSortKindDevice:
            state.checked = id - cmd::kSortNameDevice == m_nDeviceSortKey;
            return true;
        case cmd::kViewLargeIconPc:
        case cmd::kViewSmallIconPc:
        case cmd::kViewListPc:
        case cmd::kViewDetailsPc:
            state.checked = id - cmd::kViewLargeIconPc == m_nPcViewMode;
            return true;
        case cmd::kSortNamePc:
        case cmd::kSortSizePc:
        case cmd::kSortKindPc:
        case cmd::kSortDatePc:
            state.checked = id - cmd::kSortNamePc == m_nPcSortKey;
            return true;
        default:
            return false;
    }
}

}  // namespace kemo::app
