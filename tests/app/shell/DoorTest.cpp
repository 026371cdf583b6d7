// SPDX-License-Identifier: MIT
// The frame's door to the recorder while a download runs: every command that can reach the
// recorder is disabled and refused, every request answers busy and sends nothing, and the
// download goes on untouched. The table holds every command the program has.
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ShellHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"
#include "app/startup/ZLDApp.h"
#include "devicepane/DeviceListView.h"
#include "link/LinkTypes.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

using DoorTest = ShellTest;

// Checks the lock on the recorder against a table with a row for every command. A row names the
// command and says whether it reaches the recorder, and the first test compares the rows with the
// command header and with the gate in the program. The other tests start a download that stays
// unfinished until RunScheduler() is called, try commands and direct requests against it, then let
// it finish. The checks made while it is running must therefore come before
// ExpectTheDownloadArrivedUntouched(), and those for the open door after it.
struct GateRow {
    int id;
    const char* name;
    CommandReach reach;
};

// Every command number of the program and what it reaches.
const GateRow kGate[] = {
    {cmd::kFileRename, "kFileRename", CommandReach::Recorder},
    {cmd::kFileDelete, "kFileDelete", CommandReach::Recorder},
    {cmd::kFileDeletePermanently, "kFileDeletePermanently", CommandReach::Recorder},
    {cmd::kViewHiddenFiles, "kViewHiddenFiles", CommandReach::Nothing},
    {cmd::kViewLargeIconPc, "kViewLargeIconPc", CommandReach::Nothing},
    {cmd::kViewSmallIconPc, "kViewSmallIconPc", CommandReach::Nothing},
    {cmd::kViewListPc, "kViewListPc", CommandReach::Nothing},
    {cmd::kViewDetailsPc, "kViewDetailsPc", CommandReach::Nothing},
    {cmd::kSortNamePc, "kSortNamePc", CommandReach::Nothing},
    {cmd::kSortSizePc, "kSortSizePc", CommandReach::Nothing},
    {cmd::kSortKindPc, "kSortKindPc", CommandReach::Nothing},
    {cmd::kSortDatePc, "kSortDatePc", CommandReach::Nothing},
    {cmd::kViewLargeIconDevice, "kViewLargeIconDevice", CommandReach::Nothing},
    {cmd::kViewSmallIconDevice, "kViewSmallIconDevice", CommandReach::Nothing},
    {cmd::kViewListDevice, "kViewListDevice", CommandReach::Nothing},
    {cmd::kViewDetailsDevice, "kViewDetailsDevice", CommandReach::Nothing},
    {cmd::kSortNameDevice, "kSortNameDevice", CommandReach::Nothing},
    {cmd::kSortSizeDevice, "kSortSizeDevice", CommandReach::Nothing},
    {cmd::kSortKindDevice, "kSortKindDevice", CommandReach::Nothing},
    {cmd::kInitSdCard, "kInitSdCard", CommandReach::Recorder},
    {cmd::kFileSearch, "kFileSearch", CommandReach::Nothing},
    {cmd::kHelp, "kHelp", CommandReach::Nothing},
    {cmd::kEditor, "kEditor", CommandReach::Nothing},
    {cmd::kWebSite, "kWebSite", CommandReach::Nothing},
    {cmd::kFirmwareUpdate, "kFirmwareUpdate", CommandReach::Recorder},
    {cmd::kFolderUp, "kFolderUp", CommandReach::RecorderFromDevicePanes},
    {cmd::kFolderNew, "kFolderNew", CommandReach::Recorder},
    {cmd::kCheckConnection, "kCheckConnection", CommandReach::Recorder},
    {cmd::kFileDownload, "kFileDownload", CommandReach::Recorder},
    {cmd::kFileUpload, "kFileUpload", CommandReach::Recorder},
    {cmd::kFolderDownload, "kFolderDownload", CommandReach::Recorder},
    {cmd::kProperties, "kProperties", CommandReach::Nothing},
    {cmd::kAbout, "kAbout", CommandReach::Recorder},
    {cmd::kReadRootListing, "kReadRootListing", CommandReach::Recorder},
    {cmd::kInitSystem, "kInitSystem", CommandReach::Recorder},
    {cmd::kRefresh, "kRefresh", CommandReach::Recorder},
    {cmd::kImportRecordings, "kImportRecordings", CommandReach::Recorder},
    {cmd::kImportOnPlugNothing, "kImportOnPlugNothing", CommandReach::Nothing},
    {cmd::kImportOnPlugAsk, "kImportOnPlugAsk", CommandReach::Nothing},
    {cmd::kImportOnPlugAtOnce, "kImportOnPlugAtOnce", CommandReach::Nothing},
    {cmd::kAppExit, "kAppExit", CommandReach::Nothing},
};

// The command numbers as the program's list of them declares them, by name.
std::map<std::string, int> DeclaredCommands() {
    // The header is read from the source tree when the test runs. EXPECT is used because ASSERT
    // cannot return from a function with a result. If the file does not open, the map stays empty
    // and the caller stops there.
    QFile file(QStringLiteral(KEMO_SOURCE_DIR "/app/frame/CommandIds.h"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    std::map<std::string, int> declared;
    // Captures name and number: a line "constexpr int kSample = 12;" would give kSample and 12.
    // Names must start with k and numbers must be written as plain decimal digits.
    const QRegularExpression declaration(QStringLiteral(R"(constexpr\s+int\s+(k\w+)\s*=\s*(\d+))"));
    for (auto it = declaration.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        declared[match.captured(1).toStdString()] = match.captured(2).toInt();
    }
    return declared;
}

TEST(CommandGateTest, EveryCommandTheProgramHasHasItsGateEntry) {
    const std::map<std::string, int> declared = DeclaredCommands();
    // An empty map means that the header was not read or its style no longer fits the pattern,
    // which is clearer to report here than as a long difference below.
    ASSERT_FALSE(declared.empty());
    std::map<std::string, int> tabled;
    for (const GateRow& row : kGate) {
        tabled[row.name] = row.id;
        const std::optional<CommandReach> reach = CDeviceDoor::ReachOf(row.id);
        // Stops the test, since the next line reads the value and an empty optional has none.
        ASSERT_TRUE(reach.has_value()) << row.name << " has no entry in the door's gate";
        EXPECT_EQ(*reach, row.reach) << row.name;
    }
    // Comparing whole maps finds a missing row, a row too many and a wrong number alike.
    EXPECT_EQ(tabled, declared) << "a command was added or removed: give it its gate entry "
                                   "and its row here";
}

class DoorWhileDownloading : public DoorTest {
protected:
    // Queues the file and its target folder, then starts the operation, but does not run the
    // scheduler. On return the download is under way and has not finished, which is the state the
    // tests need. The size passed along matches the 400'000 bytes written. Callers wrap the call,
    // because a failed ASSERT leaves only this function.
    void StartDownload() {
        WriteBytes(Pc("big.bin"), PatternBytes(400'000, 7));
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(Frame().QueueTransfer(PcPath("big.bin"), QStringLiteral("C:\\VOICE\\big.bin"),
                                          400'000));
        Frame().QueueFolder(QStringLiteral("C:\\VOICE"));
        Frame().StartOperation(1, pending::kFolders, followup::kFileDownload);
        ASSERT_TRUE(Frame().OperationRunning());
    }
    // Runs the download to its end and compares every byte. The empty list of boxes shows that
    // nothing tried meanwhile raised a message, and MayUseDevice() shows that the door has opened
    // again.
    void ExpectTheDownloadArrivedUntouched() {
        ASSERT_TRUE(RunScheduler());
        EXPECT_TRUE(HoldsBytes(AreaC() / "VOICE" / "big.bin", PatternBytes(400'000, 7)));
        EXPECT_EQ(Boxes(), std::vector<Box>{});
        EXPECT_TRUE(Frame().MayUseDevice());
    }
};

TEST_F(DoorWhileDownloading, CommandsThatReachTheRecorderAreDisabledAndRefused) {
    ASSERT_NO_FATAL_FAILURE(StartDownload());
    CommandRouter& router = App().Router();
    // Folder up reaches the recorder only from the recorder's panes. With this pane active it
    // counts as blocked, so one rule fits all rows of the loop.
    router.SetActivePane(Frame().DeviceListView());
    // Brings the enabled states up to date with the running download before StateOf() reads them.
    router.UpdateAll();
    for (const GateRow& row : kGate) {
        // Both kinds of reach count as shut: kFileRename and kFolderUp give true, kHelp gives
        // false. Commands that reach nothing must stay available during the download.
        const bool shut = row.reach != CommandReach::Nothing;
        EXPECT_EQ(Frame().CommandBlocked(row.id), shut) << row.name;
        // A command the gate lets through has failed above; fired, it would run beside the
        // download (and wait in its boxes).
        if (shut && Frame().CommandBlocked(row.id)) {
            EXPECT_FALSE(router.StateOf(row.id).enabled) << row.name;
            EXPECT_FALSE(router.Execute(row.id)) << row.name << " ran beside the download";
        }
    }
    // Up in the PC list may go on: it reads PC folders only.
    router.SetActivePane(Frame().PcListView());
    EXPECT_FALSE(Frame().CommandBlocked(cmd::kFolderUp));
    ExpectTheDownloadArrivedUntouched();
    // The same table once more, now with no row blocked: the lock must not outlast the download.
    for (const GateRow& row : kGate) {
        EXPECT_FALSE(Frame().CommandBlocked(row.id)) << row.name << " after the download";
    }
}

TEST_F(DoorWhileDownloading, EveryRequestAnswersBusyUntilTheDownloadHasEnded) {
    WriteBytes(AreaC() / "VOICE" / "old.wav", "an old recording");
    ASSERT_NO_FATAL_FAILURE(StartDownload());
    CDeviceDoor& door = Frame().Door();
    // Kept outside the request table, because the listing request writes into it in both rounds.
    auto listing = std::make_unique<ListingBuffer>();
    // Wraps calls with different parameters into one form that returns a LinkStatus, so that the
    // same requests can be made during the download and again after it. They capture by reference
    // and must not outlive the door and the buffer above.
    const struct {
        const char* name;
        std::function<LinkStatus()> ask;
    } requests[] = {
        {"CheckConnection", [&] { return door.CheckConnection(); }},
        {"ReadDeviceInfo",
         [&] {
             DeviceInfo info;
             return door.ReadDeviceInfo(info);
         }},
        {"ReadDeviceState",
         [&] {
             DeviceStateBlock state{};
             return door.ReadDeviceState(state);
         }},
        {"ReadDriveInfo",
         [&] {
             DriveInfo info;
             return door.ReadDriveInfo(DeviceArea::System, info);
         }},
        {"ReadListing",
         [&] {
             std::uint32_t count = 0;
             return door.ReadListing("C:\\VOICE\\", count, *listing);
         }},
    };
    for (const auto& request : requests) {
        // The answer has to come at once: the scheduler is not running here, so a request that
        // waited for the download would never return.
        EXPECT_EQ(request.ask(), LinkStatus::Busy) << request.name;
    }
    std::uint32_t size = 0;
    WriteBytes(Pc("image.bin"), PatternBytes(1000, 3));
    // Asked separately from the table, whose requests are repeated once the door is open; there it
    // would really send an image. The size starts at 0 and must still be 0 after the refusal.
    EXPECT_EQ(door.SendFirmware(Pc("image.bin").string(), size, 0x200000, 0), LinkStatus::Busy);
    EXPECT_EQ(size, 0u) << "no image went out";

    // Ends the download. The loop below depends on it, since the same requests would still be
    // refused before this call.
    ExpectTheDownloadArrivedUntouched();
    for (const auto& request : requests) {
        // The same calls now succeed, so Busy came from the running download and not from the
        // requests themselves.
        EXPECT_EQ(request.ask(), LinkStatus::Ok) << request.name << " once the door is open";
    }
}

}  // namespace
}  // namespace kemo::app::test
