// SPDX-License-Identifier: MIT
// The main frame's folder listings: what the device file list, the device tree's children and
// expand buttons, and the name checks before a new folder or a rename read from the device.
#include <QTreeWidgetItem>

#include "MainFrame.h"
#include "ZLDDoc.h"
#include "app/paths/PathHelpers.h"
#include "app/texts/DeviceNameText.h"
#include "app/texts/Texts.h"
#include "app/windows/MessageBox.h"
#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "link/ListingFormat.h"
#include "link/NameShortening.h"

namespace kemo::app {

namespace {

// Shared failure box for the listing flows here: the link did not start the read, did not finish
// it, or the records were malformed. Names that cannot be sent do not come here, since ToWire has
// already shown its own box for them.
void ShowStructureFailure(QWidget* parent) {
    ShowMessageBox(parent, Text("MESSAGE_CAPTION", "IDS_STRUCTURING_FOLDER_HAS_FAILED"),
                   Text("LOADSTRING", "IDS_MSG_NOTFOLDERSTRUCT"), BoxIcon::Stop);
}

// The records of a received listing, or nothing when they cannot be trusted.
std::optional<std::vector<ListingRecord>> Records(const ListingBuffer& buffer,
                                                  std::uint32_t count) {
    std::vector<ListingRecord> records;
    // Only Malformed turns the listing down. A parse that yields fewer records than count still
    // passes, and BuildDeviceEntries handles that case itself.
    if (ParseListing(std::span<const std::uint8_t>(buffer.bytes.data(), buffer.length), count,
                     records) == ListingParse::Malformed) {
        return std::nullopt;
    }
    return records;
}

// The name with any byte the code page cannot decode kept as an escape: paths built from it
// reach the entry, and the panes show it through ShownDeviceName.
QString NameOf(const ListingRecord& record) {
    return QString::fromStdString(FromDeviceName(record.name));
}

}  // namespace

// Paths and nodes are parallel vectors, so they are emptied together and the index goes back to 0.
// OnListingChildren appends without clearing first, so each way out of the expansion chain has to
// pass through here, or the next expansion would probe stale nodes.
void CMainFrame::ClearProbeList() {
    m_aProbePath.clear();
    m_aProbeNode.clear();
    m_nProbeIndex = 0;
}

// ---- the device file list -----------------------------------------------------------------------

void CMainFrame::ListDeviceFolder(const QString& folder) {
    // Set before the read because OnListingFolder takes no argument and learns from this member
    // which folder the buffer belongs to.
    m_strListingFolder = folder;
    const auto wire = ToWire(EnsureTrailingBackslash(folder));
    if (!wire) {
        return;  // its box has said why
    }
    // Stays in scope until the function returns, so it spans the start of the read, its completion
    // and the refill of the views in OnListingFolder.
    RequestInFlight listing(*this);
    // The link receives the count and buffer members here, and they are parsed only after
    // LinkContinueReadListing has returned Ok. The list, the children, the probes and the name
    // checks each have their own pair, so a probe does not overwrite the children listing.
    if (LinkBeginReadListing(*wire, m_folderCount, *m_folderListing) != LinkStatus::Running) {
        ShowStructureFailure(this);
        return;
    }
    OnListingFolder();
}

// Turns a received listing into the document's device entries. A malformed listing returns false
// before NewDeviceEntries is called, so the entries and the device path shown so far stay as they
// were.
bool CMainFrame::BuildDeviceEntries(const ListingBuffer& buffer, std::uint32_t count,
                                    const QString& folder) {
    const auto records = Records(buffer, count);
    if (!records) {
        return false;
    }
    // The list view shows the document's records: they are replaced only once the new ones
    // are complete, and the view is refilled at once.
    DeviceEntryList& entries = m_doc.NewDeviceEntries();
    const QString base = EnsureTrailingBackslash(folder);
    const QString folderType = Text("FILE_ETC", "IDS_FILE_FOLDER");
    const QString fileType = Text("FILE_ETC", "IDS_FILE");
    for (const ListingRecord& record : *records) {
        if (IsDotEntry(record.name)) {
            continue;
        }
        DeviceEntry entry;
        entry.name = NameOf(record);
        entry.shownName = ShownDeviceName(entry.name);
        entry.nameBytes = DeviceNameBytesTip(entry.name);
        entry.path = base + entry.name;
        entry.isFolder = record.IsFolder();
        entry.size = entry.isFolder ? 0 : record.size;
        if (entry.isFolder) {
            entry.type = folderType;
        } else {
            // The type is the text after the last dot, put before the generic file word:
            // "a.tar.gz" gives "gz" plus that word. A name without a dot gets three blanks in
            // place of the extension.
            const int dot = entry.shownName.lastIndexOf(QLatin1Char('.'));
            entry.type =
                (dot < 0 ? QStringLiteral("   ") : entry.shownName.mid(dot + 1)) + fileType;
        }
        entry.year = record.year;
        entry.month = record.month;
        entry.day = record.day;
        entry.hour = record.hour;
        entry.minute = record.minute;
        entry.second = record.second;
        // Fields are padded with zeros to a fixed width, for example "2024-03-07   09:05:00".
        entry.date = QString::asprintf("%04d-%02d-%02d   %02d:%02d:%02d", entry.year, entry.month,
                                       entry.day, entry.hour, entry.minute, entry.second);
        entries.push_back(std::move(entry));
    }
    // A folder larger than one listing carries is never shown as if it were complete.
    std::uint32_t dots = 0;
    for (const ListingRecord& record : *records) {
        dots += IsDotEntry(record.name) ? 1 : 0;
    }
    // Zero means the listing was complete. Otherwise this is the announced count less the dot
    // entries that were received: 500 announced, 400 parsed and 2 of them dots gives 498. The min
    // keeps the unsigned subtraction from wrapping.
    m_nFolderEntriesAnnounced = records->size() < count ? count - std::min(count, dots) : 0;
    m_doc.SetDevicePath(folder);
    return true;
}

// Second half of ListDeviceFolder: finishes the read, replaces the entries and refreshes the list.
// The entries must be built before ShowDeviceEntries, which shows the document's records.
void CMainFrame::OnListingFolder() {
    const QString folder = m_strListingFolder;
    if (LinkContinueReadListing() != LinkStatus::Ok ||
        !BuildDeviceEntries(*m_folderListing, m_folderCount, folder)) {
        ShowStructureFailure(this);
        return;
    }
    m_deviceList->ShowDeviceEntries();
    // A one-time request flag: the status strip, the storage display and the re-sort follow only a
    // listing asked for with it, and it is cleared afterwards. The storage request is served only
    // for a folder on C, and stays set otherwise.
    if (m_bTreeRequest == 1) {
        m_deviceList->UpdateStatusStrip();
        if (folder.startsWith(QLatin1Char('C')) && m_bStateWindowRequest == 1) {
            m_deviceTree->Tree()->ShowStorageInfo(QStringLiteral("C"));
            m_bStateWindowRequest = 0;
        }
        m_deviceList->ResortByCurrentKey();
        m_bTreeRequest = 0;
    }
}

// ---- the device tree
// ------------------------------------------------------------------------------

void CMainFrame::ListTreeChildren() {
    const auto wire = ToWire(EnsureTrailingBackslash(m_strTreeExpansionPath));
    if (!wire) {
        ClearProbeList();
        return;
    }
    RequestInFlight listing(*this);
    if (LinkBeginReadListing(*wire, m_childrenCount, *m_childrenListing) != LinkStatus::Running) {
        ClearProbeList();
        ShowStructureFailure(this);
        return;
    }
    OnListingChildren();
}

// Adds one node per subfolder under the expanded node and queues each for a probe. Files and dot
// entries get no node.
void CMainFrame::OnListingChildren() {
    const auto records = LinkContinueReadListing() == LinkStatus::Ok
                             ? Records(*m_childrenListing, m_childrenCount)
                             : std::nullopt;
    if (!records) {
        ClearProbeList();
        ShowStructureFailure(this);
        return;
    }
    DeviceFolderTree* tree = m_deviceTree->Tree();
    const QString base = EnsureTrailingBackslash(m_strTreeExpansionPath);
    for (const ListingRecord& record : *records) {
        if (!record.IsFolder() || IsDotEntry(record.name)) {
            continue;
        }
        const QString name = NameOf(record);
        QTreeWidgetItem* node = tree->InsertNode(name, m_pTreeExpansionNode, 2, 3);
        // The path and its node must be pushed as a pair, because OnListingProbe finds the node by
        // the index of the path.
        m_aProbePath.push_back(base + name);
        m_aProbeNode.push_back(node);
    }
    ProbeTreeFolder(m_nProbeIndex);
}

// Reads one queued subfolder to learn whether it has folders of its own. ProbeTreeFolder and
// OnListingProbe call each other with a rising index: for three subfolders it runs with 0, 1, 2
// and then 3, which is past the end and finishes the expansion.
void CMainFrame::ProbeTreeFolder(int index) {
    if (index < static_cast<int>(m_aProbePath.size())) {
        RequestInFlight listing(*this);
        const auto wire =
            ToWire(EnsureTrailingBackslash(m_aProbePath[static_cast<std::size_t>(index)]));
        const LinkStatus r = wire ? LinkBeginReadListing(*wire, m_probeCount, *m_probeListing)
                                  : LinkStatus::SendFailed;
        // A probe that cannot start ends the chain without the structure box. Nodes already
        // inserted stay in the tree, but the remaining ones are not probed and the final sort is
        // not reached.
        if (r != LinkStatus::Running) {
            ClearProbeList();
            return;
        }
        OnListingProbe(index);
        return;
    }
    ClearProbeList();
    if (m_pTreeExpansionNode != nullptr) {
        m_deviceTree->Tree()->SortChildren(m_pTreeExpansionNode);
    }
    m_deviceList->ResortByCurrentKey();
}

void CMainFrame::OnListingProbe(int index) {
    const auto records = LinkContinueReadListing() == LinkStatus::Ok
                             ? Records(*m_probeListing, m_probeCount)
                             : std::nullopt;
    if (!records) {
        ClearProbeList();
        ShowStructureFailure(this);
        return;
    }
    for (const ListingRecord& record : *records) {
        if (record.IsFolder() && !IsDotEntry(record.name)) {
            // A single child is enough to give the node its expand button, so the loop stops at
            // the first folder. Opening the node later reads the full set of children.
            m_deviceTree->Tree()->InsertNode(NameOf(record),
                                             m_aProbeNode[static_cast<std::size_t>(index)], 2, 3);
            break;
        }
    }
    ProbeTreeFolder(index + 1);
}

// ---- name checks --------------------------------------------------------------------------------

void CMainFrame::StartNewFolderInTree() {
    // The acted-on node supplies the folder whose listing decides the new name; mode 1 then queues
    // the folder's creation.
    DeviceFolderTree* tree = m_deviceTree->Tree();
    if (tree->ActedOnNode() == nullptr) {
        return;  // the tree was emptied under the command: there is no folder to add to
    }
    m_strCheckFolder = tree->GetNodePath(tree->ActedOnNode());
    StartListingCheck(1);
}

// Stores the rename's details in members, because the check passes only the mode on and
// OnListingCheck reads them back.
void CMainFrame::StartRenameCheck(const QString& newName, const QString& oldPath,
                                  const QString& folder) {
    m_strCheckNewName = newName;
    m_strCheckOldPath = oldPath;
    m_strCheckFolder = folder;
    StartListingCheck(2);
}

void CMainFrame::StartListingCheck(int mode) {
    const auto wire = ToWire(EnsureTrailingBackslash(m_strCheckFolder));
    if (!wire) {
        return;
    }
    RequestInFlight listing(*this);
    if (LinkBeginReadListing(*wire, m_checkCount, *m_checkListing) != LinkStatus::Running) {
        ShowStructureFailure(this);
        return;
    }
    OnListingCheck(mode);
}

void CMainFrame::OnListingCheck(int mode) {
    const auto records = LinkContinueReadListing() == LinkStatus::Ok
                             ? Records(*m_checkListing, m_checkCount)
                             : std::nullopt;
    if (!records) {
        ShowStructureFailure(this);
        return;
    }
    if (mode == 1) {
        // Records has already rejected a malformed buffer, so NextDeviceFolderName can parse the
        // same bytes again without checking the result. If a folder already has the base name, it
        // tries the base with "(2)" next.
        QueueNewFolder(m_strCheckFolder, NextDeviceFolderName(*m_checkListing, m_checkCount));
        return;
    }
    // The device stores the name cut to its length, so that is the name that must be free.
    const auto sent = ToWire(m_strCheckNewName);
    if (!sent) {
        return;
    }
    const std::string newName = ShortenDeviceName(*sent);
    for (const ListingRecord& record : *records) {
        // Both sides are in the device's own encoding and are compared exactly. Files count as
        // well as folders, since no record is filtered out here.
        if (record.name == newName) {
            // The catalog text starts with its own blank, as the file list's message uses it.
            ShowMessageBox(this, Text("MESSAGE_CAPTION", "IDS_RENAME"),
                           QStringLiteral("'") + ShownDeviceName(NameOf(record)) +
                               QStringLiteral("'") + Text("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"),
                           BoxIcon::Stop);
            DeviceFolderTree* tree = m_deviceTree->Tree();
            // Reopens the edit on the node that still has its old name, so another can be typed.
            // The node is looked up by path and may be absent, in which case only the box is
            // shown.
            if (QTreeWidgetItem* node = tree->FindNodeByPath(m_strCheckOldPath)) {
                tree->BeginLabelEdit(node);
            }
            return;
        }
    }
    // The full typed name is passed on, not the shortened one used for the comparison. StartRename
    // begins the rename and the timer ticks complete it.
    StartRename(m_strCheckOldPath, m_strCheckNewName, origin::kTree);
}

}  // namespace kemo::app
