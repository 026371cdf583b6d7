// SPDX-License-Identifier: MIT
// The download of selected PC files into the current device folder, through the command as the
// menu gives it, against the emulated recorder.

#include <QTreeWidget>

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceListView.h"
#include "link/LinkFacade.h"
#include "pcpane/PcListView.h"
#include "platform/Clock.h"

namespace kemo::app::test {
namespace {

// A test puts files on the PC side, calls StartWith to open both folders, selects, and calls
// Download. Download only starts the work: the files are complete on the recorder after
// RunScheduler, while a refusal is in m_boxes as soon as Download returns.
class PcFileDownloadTest : public PcTest {
protected:
    // The recorder's D:\VOICE holds `entries` recordings; it is the current device folder.
    void StartWith(int entries, const char* ini = "") {
        // Counting from 1000 keeps the names equally long: 250 entries are r1000.wav to r1249.wav.
        for (int i = 0; i < entries; ++i) {
            WriteBytes(AreaD() / "VOICE" / ("r" + std::to_string(1000 + i) + ".wav"), "r");
        }
        // With no entries the loop has written nothing, so the folder is made here; if it exists
        // already, this does nothing.
        fs::create_directories(AreaD() / "VOICE");
        // The settings have to be on disk before Start. The caller's sections come first, so `ini`
        // must end with a newline or the [Timing] header would run on from its last line.
        WriteBytes(Root() / "recorder" / "recorder.ini",
                   std::string(ini) +
                       "[Timing]\nPendingBusyMs=30\nReceiveBufferBytes=1048576\n"
                       "DrainBytesPerMs=1048576\n");
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
        Frame().ListDeviceFolder(QStringLiteral("D:\\VOICE"));
        ASSERT_EQ(Doc().GetDevicePath(), QStringLiteral("D:\\VOICE"));
        // Taken from the disk and not from the list, so it also holds entries that the list leaves
        // out.
        m_before = EntryNames(AreaD() / "VOICE");
    }
    // The index goes into the pattern as well as the name, so a check can rebuild the bytes
    // expected in each file.
    void MakeFiles(int count, std::size_t size) {
        for (int i = 0; i < count; ++i) {
            WriteBytes(Pc("f" + std::to_string(i) + ".bin"), PatternBytes(size, i));
        }
    }
    // The folder is read again first because some tests write their files after StartWith has
    // already shown it. The names must match those of MakeFiles.
    void SelectAllFiles(int count) {
        Doc().ReadPcFolder(Q(Pc()));
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back("f" + std::to_string(i) + ".bin");
        }
        ASSERT_NO_FATAL_FAILURE(Select(names));
    }
    // The command as the menu and the toolbar give it, with the PC list active.
    void Download() {
        Frame().Router().SetActivePane(&List());
        EXPECT_TRUE(Frame().Router().StateOf(cmd::kFileDownload).enabled);
        Frame().Router().Execute(cmd::kFileDownload);
    }
    // The box must be the only one, so a question asked before the refusal fails too. m_before
    // comes from StartWith, which therefore has to run first.
    void ExpectRefused(const char* caption, const char* text) {
        EXPECT_EQ(
            m_boxes,
            (std::vector<Box>{{Named("MESSAGE_CAPTION", caption), Named("LOADSTRING", text)}}));
        EXPECT_FALSE(Frame().TimerActive()) << "nothing was started";
        EXPECT_EQ(Frame().TransferCount(), 0);
        EXPECT_EQ(EntryNames(AreaD() / "VOICE"), m_before);
    }
    // Asks over the link, so the program must be started. The division drops a part kilobyte: 2047
    // free bytes count as 1.
    std::uint64_t FreeKilobytesOfD() {
        DriveInfo drive;
        EXPECT_EQ(LinkReadDriveInfo(DeviceArea::SdCard, drive), LinkStatus::Ok);
        return drive.FreeBytes() / 1024;
    }

    Names m_before;
};

TEST_F(PcFileDownloadTest, SendsTheSelectedFilesIntoTheDeviceFolder) {
    MakeFiles(3, 1500);
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(3));
    Download();
    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(m_boxes, std::vector<Box>{});
    EXPECT_EQ(EntryNames(AreaD() / "VOICE"), (Names{"f0.bin", "f1.bin", "f2.bin"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(HoldsBytes(AreaD() / "VOICE" / ("f" + std::to_string(i) + ".bin"),
                               PatternBytes(1500, i)));
    }
}

// In whole kilobytes 300 / 1024 is 0, and so is the sum, 900 / 1024. A size rounded down would
// look like nothing to send.
TEST_F(PcFileDownloadTest, ThreeFilesOf300BytesAreSentThoughTheyRoundDownToZeroKilobytes) {
    MakeFiles(3, 300);
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(3));
    Download();
    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(m_boxes, std::vector<Box>{});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(HoldsBytes(AreaD() / "VOICE" / ("f" + std::to_string(i) + ".bin"),
                               PatternBytes(300, i)));
    }
}

TEST_F(PcFileDownloadTest, ASelectionOfEmptyFilesOnlySaysTheRecorderTakesNoEmptyFile) {
    MakeFiles(2, 0);
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(2));
    Download();
    // Both names are listed in one box, in list order, with the information icon.
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_NOT_SENT"),
                                          Named("LOADSTRING", "IDS_MSG_SKIPPED_EMPTY_FILES") +
                                              QStringLiteral("\nf0.bin\nf1.bin"),
                                          BoxIcon::Information}}))
        << "not that they are smaller than a kilobyte";
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was started";
    EXPECT_EQ(EntryNames(AreaD() / "VOICE"), m_before);
}

TEST_F(PcFileDownloadTest, ANameTheRecorderCannotHoldIsLeftOutAndNamedTheRestGoes) {
    WriteBytes(Pc("a.bin"), PatternBytes(2000, 1));
    WriteBytes(Pc("snow\u2603.bin"), PatternBytes(2000, 2));
    ASSERT_NO_FATAL_FAILURE(StartWith(0));  // English: code page 1252 has no snowman
    Doc().ReadPcFolder(Q(Pc()));
    ASSERT_NO_FATAL_FAILURE(Select({"a.bin", "snow\u2603.bin"}));
    Download();
    ASSERT_TRUE(RunScheduler());
    // One file that cannot be stored does not hold up the other: a.bin is sent, and the box names
    // only what stayed behind.
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_NOT_SENT"),
                                          Named("LOADSTRING", "IDS_MSG_SKIPPED_UNSTORABLE") +
                                              QStringLiteral("\nsnow\u2603.bin"),
                                          BoxIcon::Information}}));
    EXPECT_EQ(EntryNames(AreaD() / "VOICE"), (Names{"a.bin"}));
    EXPECT_TRUE(HoldsBytes(AreaD() / "VOICE" / "a.bin", PatternBytes(2000, 1)));
}

// 250 + 7 = 257, one more than the 256 entries the folder may hold. The whole batch is refused;
// the six that would fit are not sent either.
TEST_F(PcFileDownloadTest, SevenFilesInto250EntriesAreTooMany) {
    MakeFiles(7, 1024);
    ASSERT_NO_FATAL_FAILURE(StartWith(250));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(7));
    Download();
    ExpectRefused("IDS_FILE_NUMBER_ERROR", "IDS_MSG_FILECOUNT_ERROR");
}

TEST_F(PcFileDownloadTest, SixFilesInto250EntriesFillTheFolderTo256) {
    MakeFiles(6, 1024);
    ASSERT_NO_FATAL_FAILURE(StartWith(250));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(6));
    Download();
    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(m_boxes, std::vector<Box>{});
    EXPECT_EQ(EntryNames(AreaD() / "VOICE").size(), 256u);
    // f5.bin is the last of the six, so its content shows that the 256th entry was written in
    // full.
    EXPECT_TRUE(HoldsBytes(AreaD() / "VOICE" / "f5.bin", PatternBytes(1024, 5)));
}

TEST_F(PcFileDownloadTest, AnEntryTheListLeftOutCountsAgainstTheFolderLimit) {
    // In code page 932 "表.." is 0x95 0x5C 0x2E 0x2E, which the program leaves out of the list.
    MakeFiles(6, 1024);
    fs::create_directories(AreaD() / "VOICE");
    // Written before StartWith, which adds its 250 recordings beside it and takes m_before with
    // this entry included.
    WriteBytes(AreaD() / "VOICE" / "\xE8\xA1\xA8..", "");
    ASSERT_NO_FATAL_FAILURE(StartWith(250, "[Text]\nCodePage=932\n"));
    // The list shows 250 while the disk holds 251. Counted from the list, six more would make 256
    // and pass; counted from the folder they make 257 and must be refused.
    ASSERT_EQ(Frame().DeviceListView()->ShownNames().size(), 250u);
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(6));
    Download();
    ExpectRefused("IDS_FILE_NUMBER_ERROR", "IDS_MSG_FILECOUNT_ERROR");
}

TEST_F(PcFileDownloadTest, AKilobyteSumEqualToTheFreeSpacePasses) {
    ASSERT_NO_FATAL_FAILURE(StartWith(0, "[Storage]\nSdCardTotalBytes=65536\n"));
    const std::uint64_t free = FreeKilobytesOfD();
    // `free` is unsigned, so with 1 free kilobyte the `free - 2` below would wrap round to a huge
    // size.
    ASSERT_GT(free, 1u);
    // Sizes round up per file: a byte past a kilobyte takes the next one.
    WriteBytes(Pc("f0.bin"), PatternBytes((free - 2) * 1024 + 1, 0));
    // The first file, (free - 2) kilobytes and one byte, counts as free - 1. This one adds exactly
    // 1, so the sum equals the free space.
    WriteBytes(Pc("f1.bin"), PatternBytes(1024, 1));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(2));
    Download();
    EXPECT_EQ(m_boxes, std::vector<Box>{});
    // The scheduler is not run here: passing the size check and queuing both files is all this
    // test needs.
    EXPECT_TRUE(Frame().TimerActive()) << "the transfer runs";
    EXPECT_EQ(Frame().TransferCount(), 2);
}

TEST_F(PcFileDownloadTest, OneKilobyteMoreThanTheFreeSpaceIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartWith(0, "[Storage]\nSdCardTotalBytes=65536\n"));
    const std::uint64_t free = FreeKilobytesOfD();
    WriteBytes(Pc("f0.bin"), PatternBytes(free * 1024, 0));
    // free + 1 kilobytes, with both sizes exact, so rounding plays no part in this refusal.
    WriteBytes(Pc("f1.bin"), PatternBytes(1024, 1));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(2));
    Download();
    ExpectRefused("IDS_DATA_SIZE_ERRROR", "IDS_MSG_DOWNLOAD_SIZE");
}

TEST_F(PcFileDownloadTest, AFewBytesMoreThanTheFreeSpaceAreRefusedBeforeAnythingIsSent) {
    ASSERT_NO_FATAL_FAILURE(StartWith(0, "[Storage]\nSdCardTotalBytes=65536\n"));
    const std::uint64_t free = FreeKilobytesOfD();
    WriteBytes(Pc("f0.bin"), PatternBytes(free * 1024, 0));
    // 300 bytes count as a full kilobyte, which makes free + 1. Rounded down they would count as
    // 0, and the batch would pass and run out of space on the way.
    WriteBytes(Pc("f1.bin"), PatternBytes(300, 1));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(2));
    Download();
    ExpectRefused("IDS_DATA_SIZE_ERRROR", "IDS_MSG_DOWNLOAD_SIZE");
}

TEST_F(PcFileDownloadTest, AnEmptyFileIsLeftOutAndNamedOnceTheOthersAreSent) {
    WriteBytes(Pc("f0.bin"), "");
    WriteBytes(Pc("f1.bin"), PatternBytes(2000, 1));
    WriteBytes(Pc("f2.bin"), PatternBytes(3000, 2));
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(3));
    Download();
    EXPECT_EQ(m_boxes, std::vector<Box>{}) << "nothing is said before the transfer";
    ASSERT_TRUE(RunScheduler());
    // f0.bin does not appear even as an empty entry.
    EXPECT_EQ(EntryNames(AreaD() / "VOICE"), (Names{"f1.bin", "f2.bin"}));
    EXPECT_TRUE(HoldsBytes(AreaD() / "VOICE" / "f2.bin", PatternBytes(3000, 2)));
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_NOT_SENT"),
                                          Named("LOADSTRING", "IDS_MSG_SKIPPED_EMPTY_FILES") +
                                              QStringLiteral("\nf0.bin"),
                                          BoxIcon::Information}}));
}

TEST_F(PcFileDownloadTest, AfterTheDevicePanesWereEmptiedItAsksForTheCheckFirst) {
    MakeFiles(1, 2048);
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    // What the program does when it finds the recorder gone.
    Doc().ResetDevicePanes();
    // Emptying the device panes leaves the PC side usable, so the selection still works and the
    // command is still enabled; the refusal comes only when it is executed.
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(1));
    Download();
    ExpectRefused("IDS_COMMNICATION_ERROR", "IDS_MSG_CONNECT_OK");
    EXPECT_EQ(EntryNames(AreaD()), Names{"VOICE"}) << "nothing went to the folder shown before";
}

TEST_F(PcFileDownloadTest, FreeSpaceThatCannotBeReadIsTheNotConnectedMessage) {
    MakeFiles(1, 2048);
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    // The card is pulled: the recorder answers, but not about the card.
    fs::remove_all(AreaD());
    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(1));
    Download();
    // Spelled out instead of calling ExpectRefused, which would list the VOICE folder that has
    // just been removed.
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"),
                                          Named("LOADSTRING", "IDS_MSG_NOTCONNETED")}}));
    EXPECT_FALSE(Frame().TimerActive());
}

struct BatchPaceCase {
    const char* name;
    const char* bus;  // the recorder's [Bus] Speed
};

// GoogleTest finds this by argument lookup and prints the row's name in messages instead of its
// raw bytes.
void PrintTo(const BatchPaceCase& row, std::ostream* out) {
    *out << row.name;
}

class PcBatchPaceTest : public PcFileDownloadTest,
                        public ::testing::WithParamInterface<BatchPaceCase> {
protected:
    // Bus time on the virtual clock: host work costs none, every exchange its (micro)frames.
    static std::uint64_t Since(std::uint64_t start) { return platform::MicroTime() - start; }
};

// The connection check, the free space and file count, the progress window and the re-listing
// are the batch's, not each file's: a file more costs only its own exchanges.
TEST_P(PcBatchPaceTest, ABatchOfSmallFilesTakesTheirExchangesAndOneBatchsFixedWork) {
    constexpr int kFiles = 8;
    constexpr std::size_t kSize = 1500;
    MakeFiles(kFiles, kSize);
    WriteBytes(Pc("one.bin"), PatternBytes(kSize, 99));
    WriteBytes(Pc("alone.bin"), PatternBytes(kSize, 98));
    // The joined string is a temporary that lives until the call returns; StartWith copies it into
    // the settings file and keeps no pointer.
    ASSERT_NO_FATAL_FAILURE(
        StartWith(0, (std::string("[Bus]\nSpeed=") + GetParam().bus + "\n").c_str()));

    // One file's exchanges, the link alone.
    std::uint64_t start = platform::MicroTime();
    // Driven straight through the link, with no window and no checks, to get the bare cost of one
    // file. alone.bin stays on the recorder and counts in the total at the end.
    ASSERT_EQ(LinkBeginDownload(Pc("alone.bin").string(), "D:\\VOICE\\alone.bin"),
              LinkStatus::Running);
    LinkStatus step = LinkStatus::Running;
    // A failure also ends the loop, so the result is checked before the time is used.
    while (step == LinkStatus::Running) {
        std::uint32_t sent = 0;
        step = LinkContinueDownload(sent);
    }
    ASSERT_EQ(step, LinkStatus::Ok);
    const std::uint64_t file = Since(start);

    // One file through the window: its exchanges and the batch's fixed work.
    Doc().ReadPcFolder(Q(Pc()));
    ASSERT_NO_FATAL_FAILURE(Select({"one.bin"}));
    start = platform::MicroTime();
    Download();
    ASSERT_TRUE(RunScheduler());
    const std::uint64_t single = Since(start);
    // Also guards the next line: the times are unsigned, and a smaller `single` would wrap.
    ASSERT_GT(single, file);
    const std::uint64_t fixedWork = single - file;
    // The batch re-listed the tree's folder; the user goes back to the recordings.
    Frame().ListDeviceFolder(QStringLiteral("D:\\VOICE"));

    ASSERT_NO_FATAL_FAILURE(SelectAllFiles(kFiles));
    start = platform::MicroTime();
    Download();
    ASSERT_TRUE(RunScheduler());
    const std::uint64_t batch = Since(start);

    EXPECT_EQ(m_boxes, std::vector<Box>{});
    // The eight of the batch, plus one.bin and alone.bin from the measurements.
    EXPECT_EQ(EntryNames(AreaD() / "VOICE").size(), static_cast<std::size_t>(kFiles + 2));
    // With a file at 1000 us and fixed work of 5000 us, the batch must take between 8000 and 8000
    // + 5000 + 800 = 13800 us. Doing the fixed work again for each file would take about 48000.
    EXPECT_GE(batch, kFiles * file);
    // A file's exchanges wait for whole frames and a millisecond's pause: a little play a file.
    EXPECT_LE(batch, kFiles * file + fixedWork + kFiles * file / 10)
        << "file " << file << " us, fixed work " << fixedWork << " us";
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buses, PcBatchPaceTest,
                         ::testing::Values(BatchPaceCase{"FullSpeed", "full"},
                                           BatchPaceCase{"HighSpeed", "high"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kemo::app::test
