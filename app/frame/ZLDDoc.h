// SPDX-License-Identifier: MIT
#pragma once

// The one document: the state both sides of the window share (current PC folder and device
// folder with their entries, view modes and sort keys, the four panes), the PC file helpers
// and the device checks.

#include <QString>

#include <memory>
#include <vector>

#include "CommandRouter.h"
#include "Entries.h"
#include "Panes.h"

namespace kemo::app {

class CMainFrame;

using PcEntryList = std::vector<PcEntry>;
using DeviceEntryList = std::vector<DeviceEntry>;

class CZLDDoc : public CommandTarget {
public:
    CZLDDoc();
    ~CZLDDoc() override;
    CZLDDoc(const CZLDDoc&) = delete;
    CZLDDoc& operator=(const CZLDDoc&) = delete;

    int m_nDeviceViewMode = 3;  // 0 large icons, 1 small icons, 2 list, 3 details
    int m_nDeviceSortKey = 0;   // 0 name, 1 size, 2 type, 3 date
    int m_nPcViewMode = 3;
    int m_nPcSortKey = 0;

    // Whether the PC side shows hidden (dot) entries; kept in the profile.
    bool ShowHidden() const { return m_bShowHidden; }
    void SetShowHidden(bool show);
    // Keeps the lists' view modes and sort keys in the profile, for the next start.
    void SaveListSettings() const;

    QString GetPcPath() const { return m_strPcPath; }
    void SetPcPath(const QString& path) { m_strPcPath = path; }
    QString GetDevicePath() const { return m_strDevicePath; }
    void SetDevicePath(const QString& path) { m_strDevicePath = path; }

    PcEntryList* GetPcEntries() const { return m_pPcEntries.get(); }
    DeviceEntryList* GetDeviceEntries() const { return m_pDeviceEntries.get(); }
    void FreePcEntries() { m_pPcEntries.reset(); }
    void FreeDeviceEntries() { m_pDeviceEntries.reset(); }
    // Replaces the device entries with an empty list and returns it.
    DeviceEntryList& NewDeviceEntries();

    void SetPcListView(PcListPane* view) { m_pPcListView = view; }
    PcListPane* GetPcListView() const { return m_pPcListView; }
    void SetDeviceListView(DeviceListPane* view) { m_pDeviceListView = view; }
    DeviceListPane* GetDeviceListView() const { return m_pDeviceListView; }
    void SetPcTreeView(PcTreePane* view) { m_pPcTreeView = view; }
    PcTreePane* GetPcTreeView() const { return m_pPcTreeView; }
    void SetDeviceTreeView(DeviceTreePane* view) { m_pDeviceTreeView = view; }
    DeviceTreePane* GetDeviceTreeView() const { return m_pDeviceTreeView; }

    void SetMainFrame(CMainFrame* frame) { m_pMainFrame = frame; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame; }

    // Rebuilds the PC entries from the folder and refreshes the PC file list.
    void ReadPcFolder(const QString& folder);

    static bool DeletePcFile(const QString& path);
    static bool CanListFolder(const QString& folder);
    static bool FileExistsInFolder(const QString& folder, const QString& fileName);
    static QString FindFileInFolder(const QString& folder, const QString& fileName);

    // One device request each; the result is recorded in the main frame and returned.
    bool CheckConnection();
    bool CheckSdCard();
    int ReadDeviceState();
    // Empties both device panes after the recorder was found gone.
    void ResetDevicePanes();
    // The check before a pane's device command: a handshake; without an answer the device
    // panes are emptied and the communication-error box is shown. True when connected; false,
    // sending and showing nothing, while the main frame runs an operation.
    bool CheckBeforeDeviceCommand(QWidget* parent);
    // The check-connection command: rebuilds the device side, or empties it with a message.
    void CheckConnectionCommand();
    // The same check after a recorder arrived or left on its own: no message, since the user
    // pulled the cable and the emptied panes and the caption say so.
    void FollowRecorderChange();

    // The maintenance commands (SD card, system installation, firmware) are carried out there;
    // their enabling stays here, with the flags it goes by. Not owned.
    void SetMaintenanceCommands(CommandTarget* commands) { m_pMaintenance = commands; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    void RunEditor();
    void RebuildDeviceSide(bool tellWhenNotConnected);

    std::unique_ptr<PcEntryList> m_pPcEntries;
    QString m_strPcPath;
    std::unique_ptr<DeviceEntryList> m_pDeviceEntries;
    QString m_strDevicePath;
    PcListPane* m_pPcListView = nullptr;
    DeviceListPane* m_pDeviceListView = nullptr;
    PcTreePane* m_pPcTreeView = nullptr;
    DeviceTreePane* m_pDeviceTreeView = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    CommandTarget* m_pMaintenance = nullptr;
    bool m_bShowHidden;
};

}  // namespace kemo::app
