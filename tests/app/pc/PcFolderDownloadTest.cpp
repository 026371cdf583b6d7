// SPDX-License-Identifier: MIT
// Downloading whole PC folders (with everything below them) into the current device folder.

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

// The tests build a PC tree, call StartIn, select folders and send the folder command to the list.
// Refusals and queue counts can be read right after the command; what reaches the card is checked
// after RunScheduler.
class PcFolderDownloadTest : public PcTest {
protected:
    // The device path is set directly, without listing the folder, so that folder need not exist
    // on the card. An empty string stands for no device folder at all.
    void StartIn(const char* deviceFolder) {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
        Doc().SetDevicePath(QString::fromLatin1(deviceFolder));
    }
    // Both queues must be empty as well as the timer stopped, so a refusal that leaves items
    // behind is caught. The last check wants an empty card, so it suits only tests that put
    // nothing there.
    void ExpectNothingStarted() {
        EXPECT_FALSE(Frame().TimerActive());
        EXPECT_EQ(Frame().m_bIdle, 1);
        EXPECT_EQ(Frame().FolderCount(), 0);
        EXPECT_EQ(Frame().TransferCount(), 0);
        EXPECT_EQ(EntryNames(AreaD()), Names{});
    }
};

TEST_F(PcFolderDownloadTest, SendsTheFoldersWithTheirTreeBelowTheDeviceFolder) {
    // Every file has its own letter and length, so content that landed under the wrong name or was
    // cut short shows up.
    WriteBytes(Pc("album/a.bin"), std::string(3000, 'a'));
    WriteBytes(Pc("album/sub/b.bin"), std::string(2000, 'b'));
    WriteBytes(Pc("album/sub/deeper/c.bin"), std::string(1500, 'c'));
    // A folder with nothing in it queues no file, so it can reach the recorder only if folders are
    // sent in their own right.
    fs::create_directories(Pc("album/empty"));
    WriteBytes(Pc("notes/n.txt"), std::string(1200, 'n'));
    WriteBytes(Pc("left.txt"), "not selected");
    ASSERT_NO_FATAL_FAILURE(StartIn("D:\\VOICE"));
    Select({"album", "notes"});
    List().OnCommand(cmd::kFolderDownload);
    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(m_boxes, std::vector<Box>{});
    const fs::path voice = AreaD() / "VOICE";
    // The test never creates VOICE itself. left.txt is missing here because it was not selected.
    EXPECT_EQ(EntryNames(voice), (Names{"album", "notes"}));
    EXPECT_EQ(EntryNames(voice / "album"), (Names{"a.bin", "empty", "sub"}));
    EXPECT_EQ(ReadBytes(voice / "album" / "a.bin"), std::string(3000, 'a'));
    EXPECT_EQ(ReadBytes(voice / "album" / "sub" / "b.bin"), std::string(2000, 'b'));
    EXPECT_EQ(ReadBytes(voice / "album" / "sub" / "deeper" / "c.bin"), std::string(1500, 'c'));
    EXPECT_EQ(EntryNames(voice / "album" / "empty"), Names{});
    EXPECT_EQ(ReadBytes(voice / "notes" / "n.txt"), std::string(1200, 'n'));
    EXPECT_EQ(Frame().m_bIdle, 1);
}

TEST_F(PcFolderDownloadTest, LinksAndEmptyFilesAreLeftOutAndNamedOnceTheTreeIsSent) {
    WriteBytes(Root() / "outside" / "secret.txt", std::string(2000, 's'));
    WriteBytes(Root() / "outside" / "deeper" / "more.txt", std::string(2000, 'm'));
    WriteBytes(Pc("album/a.bin"), std::string(3000, 'a'));
    WriteBytes(Pc("album/sub/empty.wav"), "");
    // Three links are covered: one to a folder and one to a file below the selection, and one to a
    // folder that is itself selected.
    fs::create_directory_symlink(Root() / "outside", Pc("album/sub/away"));
    fs::create_symlink(Root() / "outside" / "secret.txt", Pc("album/secret.txt"));
    fs::create_directory_symlink(Root() / "outside", Pc("shortcut"));
    ASSERT_NO_FATAL_FAILURE(StartIn("D:"));
    Select({"album", "shortcut"});
    List().OnCommand(cmd::kFolderDownload);
    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(EntryNames(AreaD()), Names{"album"});
    EXPECT_EQ(EntryNames(AreaD() / "album"), (Names{"a.bin", "sub"}));
    // sub is still made, although its only contents are an empty file and a link and neither is
    // sent.
    EXPECT_EQ(EntryNames(AreaD() / "album" / "sub"), Names{});
    EXPECT_EQ(ReadBytes(AreaD() / "album" / "a.bin"), std::string(3000, 'a'));
    // One box carries both reasons, empty files first, then links after a blank line. Paths start
    // at the selected folder's own name, and the selected link comes before those found below
    // album.
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_NOT_SENT"),
                                          Named("LOADSTRING", "IDS_MSG_SKIPPED_EMPTY_FILES") +
                                              QStringLiteral("\nalbum/sub/empty.wav\n\n") +
                                              Named("LOADSTRING", "IDS_MSG_SKIPPED_LINKS") +
                                              QStringLiteral("\nshortcut\nalbum/sub/away"
                                                             "\nalbum/secret.txt"),
                                          BoxIcon::Information}}));
    EXPECT_EQ(EntryNames(Root() / "outside"), (Names{"deeper", "secret.txt"}));
}

TEST_F(PcFolderDownloadTest, MoreThanTheQueuesHoldIsRefusedAndNothingStarts) {
    // One file past the limit of 1000; one byte each keeps the size small, so the number is what
    // gets refused.
    for (int i = 0; i < 1001; ++i) {
        WriteBytes(Pc("big/f" + std::to_string(i)), "x");
    }
    ASSERT_NO_FATAL_FAILURE(StartIn("D:"));
    Select({"big"});
    List().OnCommand(cmd::kFolderDownload);
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"),
                                          Named("LOADSTRING", "IDS_MSG_TOO_MANY_ITEMS")}}));
    ExpectNothingStarted();
}

TEST_F(PcFolderDownloadTest, ExactlyAThousandFilesFit) {
    for (int i = 0; i < 1000; ++i) {
        WriteBytes(Pc("big/f" + std::to_string(i)), "x");
    }
    ASSERT_NO_FATAL_FAILURE(StartIn("D:"));
    Select({"big"});
    List().OnCommand(cmd::kFolderDownload);
    EXPECT_EQ(m_boxes, std::vector<Box>{});
    // The folder `big` is not among these 1000: folders are counted apart, by FolderCount, and
    // take no place from the files.
    EXPECT_EQ(Frame().TransferCount(), 1000);
    EXPECT_TRUE(Frame().TimerActive()) << "the transfer runs";
}

TEST_F(PcFolderDownloadTest, MoreThanTheFreeSpaceIsRefusedAndNothingStarts) {
    // Written before StartIn so that the recorder starts with a card of 65536 / 1024 = 64
    // kilobytes.
    WriteBytes(Root() / "recorder" / "recorder.ini",
               "[Storage]\nSdCardTotalBytes=65536\n[Timing]\nPendingBusyMs=30\n");
    WriteBytes(Pc("album/a.bin"), std::string(40 * 1024, 'a'));
    // 40 + 30 = 70 kilobytes, more than the whole card, though each file alone is smaller than it.
    // The refusal therefore depends on adding up the subfolder's files too.
    WriteBytes(Pc("album/sub/b.bin"), std::string(30 * 1024, 'b'));
    ASSERT_NO_FATAL_FAILURE(StartIn("D:"));
    Select({"album"});
    List().OnCommand(cmd::kFolderDownload);
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_DATA_SIZE_ERRROR"),
                                          Named("LOADSTRING", "IDS_MSG_DOWNLOAD_SIZE")}}));
    ExpectNothingStarted();
}

TEST_F(PcFolderDownloadTest, WithoutADeviceFolderItAsksForTheCheckFirst) {
    WriteBytes(Pc("album/a.bin"), "a");
    // With an empty device path there is nowhere to send to, so the command stops with a message
    // and queues nothing, even for a single byte.
    ASSERT_NO_FATAL_FAILURE(StartIn(""));
    Select({"album"});
    List().OnCommand(cmd::kFolderDownload);
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_COMMNICATION_ERROR"),
                                          Named("LOADSTRING", "IDS_MSG_CONNECT_OK")}}));
    ExpectNothingStarted();
}

}  // namespace
}  // namespace kemo::app::test
