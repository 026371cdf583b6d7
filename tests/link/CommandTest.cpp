// SPDX-License-Identifier: MIT
// The command catalogue: payloads, sleeps and deadlines of the pending commands, polling.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "LinkTestFixture.h"
#include "link/LinkFacade.h"
#include "link/WireFormat.h"

namespace kemo::test {
namespace {

// Checks commands that finish after their call returns, the start of a download, and the channel
// beneath both, by running the link against a scripted recorder on a virtual clock. A test queues
// the blocks the device will answer with, makes the call, then looks at the status, the elapsed
// time and the recorded writes. A pending command returns Running and leaves the one shared
// channel open; LinkPoll then carries it to its end. Blocks must be queued before the call that
// reads them, because each call does its reading before it returns.
Bytes Text(std::string_view s, bool nul = true) {
    Bytes b(s.begin(), s.end());
    if (nul) {
        b.push_back(0);
    }
    return b;
}

// Joins parts without any separator, so where one field ends depends on the NUL that Text adds or
// on the fixed size of Words.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// The payload of the request that went out, gathered from its blocks.
Bytes SentPayload(const std::vector<Bytes>& writes) {
    Bytes wire;
    for (const Bytes& w : writes) {
        wire.insert(wire.end(), w.begin(), w.end());
    }
    // Word 2 of the header is the payload length in bytes, and the payload begins at byte 16,
    // after four header words. Cutting by that length leaves out the checksum and the zero
    // padding, so Text("A") comes back as exactly two bytes.
    const std::uint32_t length = WordAt(wire, 2);
    return Bytes(wire.begin() + 16, wire.begin() + 16 + length);
}

// One row per command. The call is wrapped in a function so that it runs inside the test body,
// once the fixture has plugged in the fake, and not while the table is being built.
struct PendingCase {
    const char* name;
    std::function<LinkStatus()> start;
    std::uint8_t code;
    Bytes payload;
    std::uint32_t sleepMs;
    std::uint32_t deadlineMs;
};

class PendingCommandTest : public LinkTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingCommandTest, SendsItsPayloadSleepsAndPollsUntilItsDeadline) {
    const PendingCase& c = GetParam();
    // The queue is served before the fallback: the idle block queued below lets the request go
    // out, and every later read finds the device busy, so only the deadline can end the command.
    device().fallback = [](std::size_t) {
        return ReadAnswer{ReadAnswer::Kind::Data, StatusBlock(1)};
    };
    device().Queue(StatusBlock(0));
    const std::uint32_t start = Now();
    ASSERT_EQ(c.start(), LinkStatus::Running);
    // Time moves only on the virtual clock, so the difference is exactly the pause the command
    // makes before it returns.
    EXPECT_EQ(Now() - start, c.sleepMs);
    EXPECT_EQ(WordAt(device().writes.at(0), 0), wire::CommandWord(0x80, c.code));
    EXPECT_EQ(SentPayload(device().writes), c.payload) << Hex(SentPayload(device().writes));
    EXPECT_TRUE(device().IsOpen()) << "pending commands keep the channel for their polls";

    // The deadline runs from the return of the start call, not from before its sleep. For Format
    // that is 50 ms of sleep and then 7200000 ms: a poll at 7199999 still says Running, and one a
    // millisecond later says TimedOut.
    Advance(c.deadlineMs - 1);
    EXPECT_EQ(LinkPoll(), LinkStatus::Running);
    Advance(1);
    // Counted just before the late poll, so that any read that poll made would show as a
    // difference.
    const std::size_t readsBefore = device().readSizes.size();
    EXPECT_EQ(LinkPoll(), LinkStatus::TimedOut);
    EXPECT_EQ(device().readSizes.size(), readsBefore) << "a poll past the deadline reads nothing";
}

// Lives at namespace scope because the lambda in the table has no captures. Its final backslash is
// what the DeleteFolder row expects to be missing from the payload.
std::string g_folder = "C:\\OLD\\";

// Payload texts carry their NUL, and rows with two texts rely on it to part them. The 42-character
// folder name is expected as 38 characters, the drive prefix not counted. In the Format row the
// words 1 and 0 are the area and the second argument, ahead of the label.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, PendingCommandTest,
    ::testing::Values(PendingCase{"MakeFolder", [] { return LinkMakeFolder("C:\\VOICE\\2007"); }, 4,
                                  Text("C:\\VOICE\\2007"), 0, 5000},
                      PendingCase{"MakeFolderShortensItsName",
                                  [] { return LinkMakeFolder("D:\\" + std::string(42, 'n')); }, 4,
                                  Text("D:\\" + std::string(38, 'n')), 0, 5000},
                      PendingCase{"Format",
                                  [] { return LinkFormat(DeviceArea::SdCard, 0, "KEMO"); }, 1,
                                  Concat({Words({1, 0}), Text("KEMO")}), 50, 7200000},
                      PendingCase{"Rename", [] { return LinkRename("C:\\VOICE\\a", "A"); }, 6,
                                  Concat({Text("C:\\VOICE\\a"), Text("A")}), 50, 5000},
                      PendingCase{"DeleteFile", [] { return LinkDeleteFile("D:\\MP3\\x.mp3"); }, 9,
                                  Text("D:\\MP3\\x.mp3"), 50, 5000},
                      PendingCase{"DeleteFolderDropsOneTrailingBackslash",
                                  [] { return LinkDeleteFolder(g_folder, true); }, 5,
                                  Concat({Words({1}), Text("C:\\OLD")}), 50, 20000}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LinkTest, APendingReplyHeaderEndsThePollWithSuccess) {
    device().Queue(StatusBlock(0));
    ASSERT_EQ(LinkMakeFolder("C:\\NEW"), LinkStatus::Running);
    // A busy status block is no reply, so the poll leaves the command pending and the next poll
    // can still complete it.
    device().Queue(StatusBlock(1));
    EXPECT_EQ(LinkPoll(), LinkStatus::Running);
    // The reply repeats the class and code of the folder command, 0x80 and 4, and its first
    // payload word is the result; zero means success.
    device().Queue(Reply(0x80, 4, Words({0})));
    EXPECT_EQ(LinkPoll(), LinkStatus::Ok);
}

TEST_F(LinkTest, APendingCommandTheDeviceRefusesIs5) {
    device().Queue(StatusBlock(0));
    ASSERT_EQ(LinkRename("C:\\a", "b"), LinkStatus::Running);
    // Same shape as a successful reply to code 6, but the result word is 3. Any doubt about
    // framing is excluded, so the nonzero word alone turns the poll into BadReply.
    device().Queue(Reply(0x80, 6, Words({3})));
    EXPECT_EQ(LinkPoll(), LinkStatus::BadReply);
}

TEST_F(LinkTest, AOneShotCallClosesTheChannelUnderAPendingPoll) {
    device().Queue(StatusBlock(0));
    ASSERT_EQ(LinkDeleteFile("C:\\x"), LinkStatus::Running);
    // These two blocks serve the drive query, not the pending delete: an idle block for its ready
    // wait, then a 40-byte reply with a zero result word.
    device().Queue(StatusBlock(0));
    device().Queue(Reply(0x80, 0, Bytes(40, 0)));
    DriveInfo info;
    ASSERT_EQ(LinkReadDriveInfo(DeviceArea::System, info), LinkStatus::Ok);
    // The drive query closed the channel that the delete had left open, so the poll has nothing to
    // read from. A caller that still needs a pending result must not make a one-shot call in
    // between.
    EXPECT_EQ(LinkPoll(), LinkStatus::ReadFailed);
}

// The pair holds the file size in bytes and the expected wait in milliseconds.
class DownloadStartWaitTest
    : public LinkTest,
      public ::testing::WithParamInterface<std::pair<std::uint64_t, std::uint32_t>> {};

TEST_P(DownloadStartWaitTest, WaitsASecondPerMebibyteOnTopOfFiveSeconds) {
    const auto [size, wait] = GetParam();
    // One file per case: ctest runs the cases side by side.
    const auto path = std::filesystem::temp_directory_path() /
                      ("kemo-download-wait-" + std::to_string(size) + ".bin");
    { std::ofstream out(path, std::ios::binary); }
    // The stream above is closed by its own braces before the file is grown. Resizing sets the
    // length without the test having to write ten mebibytes.
    std::filesystem::resize_file(path, size);
    device().Queue(StatusBlock(0));
    // After the one idle block the device stays busy, so the start of the download uses up its
    // whole wait and that wait can be measured.
    device().fallback = [](std::size_t) {
        return ReadAnswer{ReadAnswer::Kind::Data, StatusBlock(1)};
    };
    const std::uint32_t start = Now();
    EXPECT_EQ(LinkBeginDownload(path.string(), "C:\\big.bin"), LinkStatus::TimedOut);
    EXPECT_EQ(Now() - start, wait);
    const Bytes& header = device().writes.at(0);
    EXPECT_EQ(WordAt(header, 3), size) << "the header value is the size";
    EXPECT_EQ(WordAt(header, 4), size) << "so is the first payload word";
    // The checks above are EXPECT and not ASSERT, so a failed comparison still reaches this
    // removal.
    std::filesystem::remove(path);
}

// 100 bytes hold no whole mebibyte and wait the bare 5000 ms; 10 << 20 bytes are ten mebibytes and
// wait 5000 + 10 * 1000 = 15000 ms.
INSTANTIATE_TEST_SUITE_P(Sizes, DownloadStartWaitTest,
                         ::testing::Values(std::pair<std::uint64_t, std::uint32_t>{100, 5000},
                                           std::pair<std::uint64_t, std::uint32_t>{10u << 20,
                                                                                   15000}));

TEST_F(LinkTest, ADownloadOfAMissingOrEmptyFileIs4AndSendsNothing) {
    const auto empty = std::filesystem::temp_directory_path() / "kemo-empty.bin";
    { std::ofstream out(empty, std::ios::binary); }
    EXPECT_EQ(LinkBeginDownload(empty.string(), "C:\\e.bin"), LinkStatus::FileError);
    EXPECT_EQ(LinkBeginDownload("/nonexistent/kemo/file", "C:\\e.bin"), LinkStatus::FileError);
    // Both paths fail on the host side, before a request is built, so the recorder never learns of
    // them.
    EXPECT_TRUE(device().writes.empty());
    std::filesystem::remove(empty);
}

// ---- the channel ----

TEST_F(LinkTest, ASlicedReadGoesOutInPiecesOf4096) {
    // Every read is filled to the size asked for, so no slice is short and the sizes show only how
    // 10000 was divided: 4096 + 4096 + 1808.
    device().fallback = [](std::size_t n) {
        return ReadAnswer{ReadAnswer::Kind::Data, Bytes(n, 1)};
    };
    Channel& channel = TheDeviceLink().channel();
    ASSERT_TRUE(channel.OpenChannel());
    Bytes buffer(10000);
    EXPECT_EQ(channel.ReadSliced(buffer.data(), 10000), 10000u);
    EXPECT_EQ(device().readSizes, (std::vector<std::size_t>{4096, 4096, 1808}));
}

TEST_F(LinkTest, AShortSliceReportsTheBytesMovedBeforeIt) {
    int calls = 0;
    device().fallback = [&calls](std::size_t n) {
        // The second slice delivers 100 of its 4096 bytes. The expected result is 4096 and not
        // 4196: bytes of an incomplete slice are not counted.
        return ReadAnswer{ReadAnswer::Kind::Data, Bytes(++calls == 2 ? 100 : n, 1)};
    };
    Channel& channel = TheDeviceLink().channel();
    ASSERT_TRUE(channel.OpenChannel());
    Bytes buffer(10000);
    EXPECT_EQ(channel.ReadSliced(buffer.data(), 10000), 4096u);
}

TEST_F(LinkTest, AFiveByteWritePutsEightOnTheWireAndReportsFive) {
    Channel& channel = TheDeviceLink().channel();
    ASSERT_TRUE(channel.OpenChannel());
    // Eight bytes are provided although five are passed as the length, which covers the size the
    // write is rounded up to.
    Bytes buffer(8, 0xAB);
    EXPECT_EQ(channel.WriteSliced(buffer.data(), 5), 5u);
    ASSERT_EQ(device().writes.size(), 1u);
    EXPECT_EQ(device().writes[0].size(), 8u);
}

TEST_F(LinkTest, TheFirstOfTwoRecordersIsOpenedAndTheSecondIgnored) {
    // The fixture attached its own fake before this one, so the order of attachment makes this the
    // second.
    AttachedFake second;
    device().Queue(StatusBlock(0));
    DriveInfo info;
    // The status is ignored on purpose: no reply is scripted, and the test asks only which device
    // was touched.
    LinkReadDriveInfo(DeviceArea::System, info);
    EXPECT_TRUE(device().Reached());
    EXPECT_FALSE(second.device->Reached());
}

TEST_F(LinkTest, TheDeviceIsExclusive) {
    Channel& channel = TheDeviceLink().channel();
    ASSERT_TRUE(channel.OpenChannel());
    // A separate Channel object, so the refusal comes from the device being held and not from a
    // channel that is open already.
    Channel other;
    EXPECT_FALSE(other.OpenChannel());
}

TEST_F(LinkTest, AReplacedRecorderIsFoundByTheNextRequestAfterAClose) {
    DriveInfo info;
    device().Queue(StatusBlock(0));
    LinkReadDriveInfo(DeviceArea::System, info);
    // The query has closed its channel by now, so the next one has to look for a device again.
    // Unplugging here also makes the fake's destructor do nothing later.
    m_fake.Unplug();
    AttachedFake replug;
    replug.device->Queue(StatusBlock(0));
    LinkReadDriveInfo(DeviceArea::System, info);
    EXPECT_TRUE(replug.device->Reached());
}

TEST_F(LinkTest, ANewRequestAfterAReplugFindsTheNewRecorderEvenWithAChannelLeftOpen) {
    device().Queue(StatusBlock(0));
    ASSERT_EQ(LinkMakeFolder("C:\\NEW"), LinkStatus::Running);  // keeps the channel open
    m_fake.Unplug();
    AttachedFake replug;
    // Scripted on the new device only. If the query used the channel still open to the old one, it
    // could not get these blocks and would not return Ok.
    replug.device->Queue(StatusBlock(0));
    replug.device->Queue(Reply(0x80, 0, Bytes(40, 0)));
    DriveInfo info;
    EXPECT_EQ(LinkReadDriveInfo(DeviceArea::System, info), LinkStatus::Ok);
    EXPECT_TRUE(replug.device->Reached());
}

}  // namespace
}  // namespace kemo::test
