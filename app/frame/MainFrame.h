// SPDX-License-Identifier: MIT
#pragma once

// The main window: the four panes in a two-by-two splitter (PC above, recorder below), the
// menu, the toolbar and the state window; it runs every long device operation as a chain of
// timer steps (the scheduler) and finishes the folder listings the panes ask for.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandRouter.h"
#include "DeviceDoor.h"
#include "OperationKinds.h"
#include "Panes.h"
#include "app/windows/MessageBox.h"
#include "link/LinkStatus.h"
#include "link/LinkTypes.h"

class QAction;
class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeWidgetItem;

namespace kemo::app {

class CZLDDoc;
class CZLDView;
class CPcListView;
class CTSQView;
class CTmListView;
class CWaitWnd;
class CTransferProgressDlg;
class ImportBar;
class ImportBatch;

inline constexpr int kQueueCapacity = 1000;

class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    CMainFrame(CZLDDoc& document, CommandRouter& router);
    ~CMainFrame() override;

    // ---- the one door to the recorder ----
    // Every request to the recorder from outside the frame's own steps asks the door (see
    // DeviceDoor.h). MayUseDevice() tells whether it is open: the panes, the document and the
    // maintenance commands ask it before they start anything of their own, so that they show
    // nothing while it is shut. CommandRouter asks CommandBlocked(id), the door's command gate,
    // before any target; the panes' own update handlers and context menus read the same gate.
    CDeviceDoor& Door() { return m_door; }
    bool OperationRunning() const;
    bool MayUseDevice() const { return m_door.IsOpen(); }
    bool CommandBlocked(int id) const { return m_door.CommandBlocked(id); }
    // A device pane has the focus (the active pane of the commands).
    bool DevicePaneActive() const;
    // Marks a request of the frame's in flight for its lifetime (nests).
    class RequestInFlight : public CDeviceDoor::InFlight {
    public:
        explicit RequestInFlight(CMainFrame& frame) : CDeviceDoor::InFlight(frame.m_door) {}
    };

    // ---- flags shared with the panes and the document ----
    int m_bIdle = 1;
    int m_bConnected = 0;
    int m_bSdCardPresent = 0;
    // Set by the device tree before it asks for a listing (Parts of the device browser).
    int m_bTreeRequest = 0;
    int m_bStateWindowRequest = 0;

    // ---- panes ----
    // The start-up makes the four panes in the rows and hands them over; the frame asks them
    // only for what Panes.h names, those above the frame get them by their own types.
    QWidget* PcRow() const;
    QWidget* DeviceRow() const;
    template <class PcTree, class PcList, class DeviceTree, class DeviceList>
    void AttachPanes(PcTree* pcTree, PcList* pcList, DeviceTree* deviceTree,
                     DeviceList* deviceList) {
        m_pcTreeView = pcTree;
        m_pcListView = pcList;
        m_deviceTreeView = deviceTree;
        m_deviceListView = deviceList;
        m_pcTree = pcTree;
        m_pcList = pcList;
        m_deviceTree = deviceTree;
        m_deviceList = deviceList;
        ArrangePanes({pcTree, pcList, deviceTree, deviceList});
    }
    CZLDView* PcTreeView() const { return m_pcTreeView; }
    CPcListView* PcListView() const { return m_pcListView; }
    CTSQView* DeviceTreeView() const { return m_deviceTreeView; }
    CTmListView* DeviceListView() const { return m_deviceListView; }
    DeviceTreePane* DeviceTree() const { return m_deviceTree; }
    DeviceListPane* DeviceList() const { return m_deviceList; }
    CZLDDoc& Document() const { return m_doc; }
    CommandRouter& Router() const { return m_router; }

    // ---- shared operations ----
    void UpdateStateWindow(int areaFlag, LinkStatus status, const DriveInfo& info);
    // The last handshake's answer: the flag, the dot of the check-connection button and, for a
    // recorder that does not answer, the size panes emptied.
    void ShowConnection(bool connected);
    void RefreshAllPanes();
    QString StatePaneText(int pane) const;  // the text of state-window pane 0..3
    // Window geometry for a maximised area of the given size.
    static QRect InitialGeometry(const QSize& maximised);

    // ---- scheduler ----
    static constexpr int kNoOperation = pending::kNone;
    int m_nPendingOp = kNoOperation;
    int m_nFollowUp = followup::kListNewFolder;
    std::vector<QString> m_aFolderQueue;  // at most kQueueCapacity
    int m_nFolderIndex = 0;
    std::vector<QString> m_aTransferPcPath;
    std::vector<QString> m_aTransferDevicePath;
    int m_nTransferIndex = 0;
    std::uint64_t m_nTransferTotal = 0;
    // Told once a batch has gone through (what it left out); dropped with the queue.
    QString m_strBatchNote;
    // The upload goes into a folder of KEMO's own that another program takes the files from:
    // the PC side does not go there and the desktop hears nothing of it. Dropped at its end.
    bool m_bUploadOutOfSight = false;
    std::vector<QString> m_aDeletePath;
    std::vector<int> m_abDeleteIsFolder;
    int m_nDeleteIndex = 0;
    int m_nDeleteRefresh = origin::kFileList;
    QString m_strRenameOldPath;
    QString m_strRenameNewName;
    QString m_strRenameFolderShown;  // the current tree folder when the rename was sent
    int m_nRenameOrigin = origin::kFileList;
    int m_bContinueAfterFormat = 0;
    int m_nFormatTarget = 1;  // 1 SD card, 0 System
    QPointer<CWaitWnd> m_pWaitWnd;
    QPointer<CTransferProgressDlg> m_pProgressDlg;

    int FolderCount() const { return static_cast<int>(m_aFolderQueue.size()); }
    int TransferCount() const { return static_cast<int>(m_aTransferPcPath.size()); }
    int DeleteCount() const { return static_cast<int>(m_aDeletePath.size()); }
    // Queue helpers: false (and nothing added) when the queue is full.
    bool QueueFolder(const QString& devicePath);
    bool QueueTransfer(const QString& pcPath, const QString& devicePath, std::uint64_t size);
    bool QueueDelete(const QString& devicePath, bool isFolder);

    void StartOperation(int redraw, int pendingState, int followUp);
    void ShowWaitWindow(int kind);
    void CloseWaitWindow();
    void OpenProgressWindow(int direction);
    void CloseProgressWindow();
    void RunFolderQueue(int index);
    void TransferNext(int index);
    void ClearTransferQueue();
    void RunDeleteQueue(int index);
    // Deletes the queued device paths under the wait window; `refresh` (origin::) names
    // what is re-listed after the last.
    void StartDelete(int refresh);
    // Uploads the queued files under the progress window.
    void StartUpload();
    void PostFormat(int target);
    // Walks a PC folder depth first, queuing its folders and files below the device folder.
    // False when they do not fit the queues: the queues are then left as they were.
    bool QueueSystemFolder(const QString& pcFolder, const QString& deviceFolder);
    QString NextDeviceFolderName(const ListingBuffer& listing, std::uint32_t count) const;
    void QueueNewFolder(const QString& targetFolder, const QString& name);
    // Sends a rename of oldPath to newName (a bare name); origin 0 the device file list, 1 the
    // device tree. False when it could not be sent (the user has been told).
    bool StartRename(const QString& oldPath, const QString& newName, int origin);
    // Sends a format of the area (1 SD card, 0 System) and, once accepted, polls it under the
    // wait window; a successful format goes on with PostFormat. The caller reports a refusal.
    LinkStatus StartFormat(int target, const QString& label);
    // Tells the user that a batch does not fit the queues (nothing was started).
    void ShowQueueFullMessage();
    // Tells what a batch left out (its batch note); nothing when the note is empty.
    void ShowBatchNote(const QString& note);
    // One paragraph more of the batch note: the text of `textKey`, then the names a line
    // each. Nothing when no name is given.
    void AddToBatchNote(const char* textKey, const QStringList& names);

    // One scheduler step, as the timer runs it.
    void OnTimerTick();
    bool TimerActive() const;
    int TimerInterval() const;

    // ---- import of new recordings ----
    // Ctrl+I: says what is new and imports it after a question.
    void ImportNewRecordings();
    // The recorder has just been plugged in and answers: what the profile's setting wants.
    void OnRecorderArrived();
    void OnRecorderLeft();
    ImportBar* ImportOfferBar() const { return m_importBar; }

    // ---- listing operations ----
    void ListDeviceFolder(const QString& folder);
    void ListTreeChildren();
    void ProbeTreeFolder(int index);
    void StartNewFolderInTree();
    void StartRenameCheck(const QString& newName, const QString& oldPath, const QString& folder);
    QString m_strListingFolder;  // the folder of the last ListDeviceFolder
    // Entries the recorder announced for the folder shown when its listing carried fewer; 0
    // when the listing was complete.
    std::uint32_t m_nFolderEntriesAnnounced = 0;
    QString m_strTreeExpansionPath;  // set by the device tree before ListTreeChildren
    QTreeWidgetItem* m_pTreeExpansionNode = nullptr;
    std::vector<QString> m_aProbePath;
    std::vector<QTreeWidgetItem*> m_aProbeNode;
    int m_nProbeIndex = 0;
    void ClearProbeList();

    // ---- commands ----
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    // The device text of a UTF-8 path, or empty after telling the user that the recorder's
    // code page cannot hold it.
    std::optional<std::string> ToWire(const QString& path);
    // The box that says the recorder's code page cannot hold the path.
    void ShowNameNotSendable(const QString& path);

signals:
    // The running operation has ended, its window closed and the door open again (what it
    // shows at its end follows in the same step).
    void OperationEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    // The window's place, its splits and the lists' views, as the profile keeps them.
    void RestoreLayout();
    void SaveLayout() const;
    void OpenContextMenuOfFocus();
    void CreateToolBar();
    void CreateStateWindow();
    void CreateRows();
    // Names the panes, sizes the rows and follows the focus: the active pane gets the commands.
    void ArrangePanes(const std::array<QWidget*, 4>& panes);
    void SetIdle(bool idle);
    // Ends the running operation before anything is said about it: the timer stops, its
    // window closes, every queue is emptied and the door to the recorder opens again.
    void EndOperation();
    // After the user chose to quit while an operation ran: ends it at this step's end and
    // closes the window. True when it did.
    bool QuitAtStepEnd();
    // A system installation runs: its format, its folders or its files.
    bool InstallingSystem() const;
    void StartTimer(int periodMs);
    void StopTimer();
    void ShowMessage(const char* captionKey, const char* textKey, BoxIcon icon);
    // The box of a failed folder or transfer step: the recorder gone when it is, and the files
    // of the batch that arrived before it.
    void ShowStepFailure(const char* captionKey, const char* textKey, BoxIcon icon,
                         const QStringList& arrived);
    // Where the files of the batch went that arrived whole before the one in progress.
    QStringList ArrivedFiles() const;
    void FolderQueueDone(const QString& lastFolder);
    // The end of a transfer batch, finished or cancelled after a file.
    void FinishBatch(bool cancelled);
    // What the end of a batch needs once its queues are gone.
public:
    struct FinishedBatch {
        bool upload = false;
        int followUp = 0;
        QString pcFolder;      // the folder of an upload's last file
        QString targetFolder;  // the folder that received the last file, either side
        int files = 0;         // how many arrived
        QString note;          // what a download left out, told when it has finished
    };

private:
    void TransferBatchDone(const FinishedBatch& end);
    void TransferCancelled(const FinishedBatch& end);
    void ShowMadeSubfolders(const FinishedBatch& end);
    QString UploadedPcFolder() const;
    void ShowUploadedPcFolder(const QString& folder);
    // The folder to re-list after a batch: the current tree node's; empty when there is none.
    QString CurrentDeviceFolder() const;
    // Once an operation has ended, the list shows the tree's current folder, also when that
    // node was chosen while the operation ran.
    void ShowTreeFolder();
    void FinishDelete();
    void TickFormat();
    void TickFolder();
    void TickTransfer();
    // The progress window's read-out is renewed at most this often; the file in progress is
    // named at the renewal after it began (the first file at once).
    bool ProgressReadOutDue() const;
    void ShowProgressFile();
    void TickRename();
    void TickDelete();
    // The bar's Import.
    void ImportOffered();
    // Asks the recorder what is new; false after telling the user why it could not.
    bool PrepareImport();
    void StartImport();
    void ImportNext(int index);
    void TickImport();
    void FinishImport();
    void FailImport();
    void OnListingFolder();
    void OnListingChildren();
    void OnListingProbe(int index);
    // Reads m_strCheckFolder's listing for a name check; mode as OnListingCheck takes it.
    void StartListingCheck(int mode);
    void OnListingCheck(int mode);
    void ReadRootListing();
    bool BuildDeviceEntries(const ListingBuffer& buffer, std::uint32_t count,
                            const QString& folder);

    CZLDDoc& m_doc;
    CommandRouter& m_router;
    CDeviceDoor m_door{*this};
    bool m_bQuitWhenStepEnds = false;
    // The user chose to quit once the running system installation has put in its last file.
    bool m_bQuitAfterInstall = false;
    QTimer* m_timer;                      // timer 1 of the scheduler; child of this window
    std::uint32_t m_progressShownAt = 0;  // tick count of the progress window's last read-out
    bool m_bProgressFileStale = false;    // a file began that the window does not name yet
    std::array<QLabel*, 4> m_statePanes{};
    QAction* m_connectAction = nullptr;  // the toolbar's check-connection button
    bool m_bShownConnected = true;       // what its picture shows
    QSplitter* m_rows = nullptr;
    QSplitter* m_topRow = nullptr;
    QSplitter* m_bottomRow = nullptr;
    QToolBar* m_toolBar = nullptr;
    CZLDView* m_pcTreeView = nullptr;
    CPcListView* m_pcListView = nullptr;
    CTSQView* m_deviceTreeView = nullptr;
    CTmListView* m_deviceListView = nullptr;
    PcTreePane* m_pcTree = nullptr;
    PcListPane* m_pcList = nullptr;
    DeviceTreePane* m_deviceTree = nullptr;
    DeviceListPane* m_deviceList = nullptr;
    ImportBar* m_importBar = nullptr;  // child of the central widget

    // The four listing buffers: the file list's, the tree's children, the probe's, the check's.
    std::unique_ptr<ListingBuffer> m_folderListing;
    std::unique_ptr<ListingBuffer> m_childrenListing;
    std::unique_ptr<ListingBuffer> m_probeListing;
    std::unique_ptr<ListingBuffer> m_checkListing;
    std::uint32_t m_folderCount = 0;
    std::uint32_t m_childrenCount = 0;
    std::uint32_t m_probeCount = 0;
    std::uint32_t m_checkCount = 0;
    QString m_strCheckNewName;
    QString m_strCheckOldPath;
    QString m_strCheckFolder;
    std::unique_ptr<ImportBatch> m_importBatch;
};

}  // namespace kemo::app
