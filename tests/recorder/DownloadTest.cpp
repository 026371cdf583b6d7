// SPDX-License-Identifier: MIT
// Downloads (PC to recorder): the start request, the raw data stream through the receive
// buffer, and the final reply that says whether the file landed.

#include <gtest/gtest.h>

#include <string>

#include "RecorderTestHost.h"

namespace kemo::recorder::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kDownload = 7;

Bytes DownloadPayload(std::uint32_t size, std::string_view path) {
    Bytes payload;
    AppendWord(payload, size);
    AppendText(payload, path);
    return payload;
}

class DownloadTest : public RecorderTest {
protected:
    // The size travels twice, in the payload and as the header value, and the recorder refuses a
    // start where the two differ. A result of 0 means that the raw data stream may follow.
    ReceivedReply Begin(std::uint32_t size, std::string_view path) {
        return Host().Call(kFileSystem, kDownload, DownloadPayload(size, path), size);
    }

    void ExpectFinalReply(bool ok) {
        const ReceivedReply reply = AwaitFinal();
        EXPECT_EQ(reply.commandWord, CommandWord(kFileSystem, kDownload));
        EXPECT_EQ(reply.checkWord, CheckWordOf(CommandWord(kFileSystem, kDownload)));
        EXPECT_EQ(reply.length, 4u);
        EXPECT_TRUE(reply.checksumMatches);
        // Only success or failure is compared, so a failing test does not depend on a particular
        // error number.
        EXPECT_EQ(reply.ResultWord() == 0, ok) << "result " << reply.ResultWord();
        EXPECT_EQ(Host().ReadStatus().state, 0) << "back to idle";
    }

    // Reads transfer status blocks, time passing, until the final reply comes.
    ReceivedReply AwaitFinal() {
        // The limit turns a recorder that never finishes into a test failure instead of an endless
        // loop. At 1 ms a round it allows about a second.
        for (int i = 0; i < 1000; ++i) {
            Bytes block = Host().ReadBlock();
            const StatusReport status = AsStatus(block);
            if (!status.isStatus) {
                return ParseFinal(std::move(block));
            }
            EXPECT_EQ(status.state, 3);
            // The receive buffer drains with time, so without this pause a slow transfer would
            // stay in state 3 however often it was read.
            platform::SleepMs(1);
        }
        ADD_FAILURE() << "no final reply";
        return {};
    }

    // The final reply fits in one block: a 16-byte header, one result word at byte 16, and at byte
    // 20 the checksum over the 20 bytes before it.
    static ReceivedReply ParseFinal(Bytes block) {
        ReceivedReply reply;
        reply.commandWord = WordAt(block, 0);
        reply.checkWord = WordAt(block, 4);
        reply.length = WordAt(block, 8);
        reply.payload.assign(block.begin() + 16, block.begin() + 20);
        reply.checksumMatches = WordAt(block, 20) == SumOfWords(block, 20);
        return reply;
    }

    // The tree without the recorder's private scratch folder.
    std::vector<std::string> AreaTree() const {
        std::vector<std::string> tree = m_root.Tree();
        std::erase_if(tree, [](const std::string& p) { return p.starts_with(".incoming"); });
        return tree;
    }

    // A scratch folder that was never created counts as empty.
    bool ScratchIsEmpty() const {
        const fs::path scratch = m_root.Path() / ".incoming";
        return !fs::exists(scratch) || fs::is_empty(scratch);
    }
};

class DownloadSizeTest : public DownloadTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DownloadSizeTest, LandsByteForByte) {
    Start();
    const Bytes data = PatternBytes(GetParam(), 11);
    ASSERT_EQ(Begin(static_cast<std::uint32_t>(data.size()), "C:\\in.bin").ResultWord(), 0u);
    const StatusReport status = Host().ReadStatus();
    EXPECT_EQ(status.state, 3);
    // Nothing has been sent yet, so the count in the status is the whole receive buffer. It is the
    // free space, not the amount received.
    EXPECT_EQ(status.count, BaseConfig().receiveBufferBytes);

    const Bytes stream = FrameStream(data);
    // The data is rounded up to whole words, one checksum word is added, and the sum is padded to
    // blocks of 16 words. For 100 bytes that is 25 + 1 = 26 words, so 2 blocks or 128 bytes.
    ASSERT_EQ(stream.size(), (((data.size() + 3) / 4 + 1 + 15) / 16) * 64);
    Host().WriteSliced(stream);
    ExpectFinalReply(true);
    EXPECT_EQ(m_root.ReadFile("C/in.bin"), data);
    EXPECT_TRUE(ScratchIsEmpty());
}

// With 60 bytes the data and checksum fill one block exactly, 15 + 1 words. With 32768 the data
// fills 512 blocks and the checksum needs one more. With 3 the last word has to be padded.
INSTANTIATE_TEST_SUITE_P(Sizes, DownloadSizeTest, ::testing::Values(100, 32768, 3, 60));

TEST_F(DownloadTest, BadChecksumFailsAndLeavesTheOldFileAlone) {
    Start();
    m_root.WriteFile("C/in.bin", Bytes{1, 2, 3});
    const Bytes data = PatternBytes(100, 5);
    // The request spells the name in capitals while the file on disk is lower case, so the old
    // file is the one at stake here.
    ASSERT_EQ(Begin(100, "C:\\IN.BIN").ResultWord(), 0u);
    Bytes stream = FrameStream(data);
    // The 100 data bytes are 25 whole words, so the checksum begins right at byte 100.
    stream[100] ^= 0x40;  // the checksum word
    Host().WriteSliced(stream);
    ExpectFinalReply(false);
    EXPECT_EQ(m_root.ReadFile("C/in.bin"), (Bytes{1, 2, 3}));
    EXPECT_EQ(AreaTree(), (std::vector<std::string>{"C", "C/in.bin"}));
    EXPECT_TRUE(ScratchIsEmpty());
}

TEST_F(DownloadTest, ReplacesAnExistingFileOnSuccess) {
    Start();
    // The old file is longer than the new one, so writing over it in place without cutting it
    // would leave a tail that the comparison finds.
    m_root.WriteFile("C/in.bin", Bytes(500, 9));
    const Bytes data = PatternBytes(100, 6);
    ASSERT_EQ(Begin(100, "C:\\in.bin").ResultWord(), 0u);
    Host().WriteSliced(FrameStream(data));
    ExpectFinalReply(true);
    EXPECT_EQ(m_root.ReadFile("C/in.bin"), data);
}

TEST_F(DownloadTest, ReceiveBufferFillsAndDrainsOverTime) {
    RecorderConfig config = BaseConfig();
    // The buffer is smaller than the 12032-byte stream, so the host has to send it in parts and
    // wait for space between them.
    config.receiveBufferBytes = 8192;
    config.drainBytesPerMs = 100;
    Start(config);
    const Bytes data = PatternBytes(12000, 3);
    const Bytes stream = FrameStream(data);
    ASSERT_EQ(Begin(12000, "C:\\slow.bin").ResultWord(), 0u);
    EXPECT_EQ(Host().ReadStatus().count, 8192u);

    Host().WriteSliced(Bytes(stream.begin(), stream.begin() + 4096));
    EXPECT_EQ(Host().ReadStatus().count, 8192u - 4096u);
    m_clock.Advance(10);
    // Ten milliseconds at 100 bytes each free 1000 bytes, which makes 5096. The next 4096 bytes
    // fit into that and leave 1000.
    EXPECT_EQ(Host().ReadStatus().count, 8192u - 4096u + 1000u);
    Host().WriteSliced(Bytes(stream.begin() + 4096, stream.begin() + 8192));
    EXPECT_EQ(Host().ReadStatus().count, 1000u);
    m_clock.Advance(100);
    // At this point 7192 bytes are waiting and 100 ms could drain 10000, so the free space has to
    // stop at 8192.
    EXPECT_EQ(Host().ReadStatus().count, 8192u) << "drained empty, never past its size";
    // The last 3840 bytes fit into the empty buffer.
    Host().WriteSliced(Bytes(stream.begin() + 8192, stream.end()));
    ExpectFinalReply(true);
    EXPECT_EQ(m_root.ReadFile("C/slow.bin"), data);
}

TEST_F(DownloadTest, WritingPastTheFreeSpaceIsAnOverflowAndNothingLands) {
    RecorderConfig config = BaseConfig();
    config.receiveBufferBytes = 8192;
    config.drainBytesPerMs = 100;
    Start(config);
    const Bytes data = PatternBytes(12000, 4);
    ASSERT_EQ(Begin(12000, "C:\\fast.bin").ResultWord(), 0u);
    Host().WriteSliced(FrameStream(data));  // 12032 bytes at once into 8192
    // The write itself is not refused; the overflow is reported only by the result in the final
    // reply.
    ExpectFinalReply(false);
    EXPECT_EQ(AreaTree(), std::vector<std::string>{"C"});
    EXPECT_TRUE(ScratchIsEmpty());
}

TEST_F(DownloadTest, ReplacingAFileOnAFullCardByOneOfTheSameSizeSucceeds) {
    RecorderConfig config = BaseConfig();
    config.systemTotalBytes = 1000;
    Start(config);
    // The old file uses all 1000 bytes of the card. The start is accepted only because the space
    // of the file to be replaced counts as available.
    m_root.WriteFile("C/full.bin", Bytes(1000, 1));
    const Bytes data = PatternBytes(1000, 7);
    ASSERT_EQ(Begin(1000, "C:\\full.bin").ResultWord(), 0u);
    Host().WriteSliced(FrameStream(data));
    ExpectFinalReply(true);
    EXPECT_EQ(m_root.ReadFile("C/full.bin"), data);
}

TEST_F(DownloadTest, StartIsRefusedWhenTheFileCannotBeTaken) {
    RecorderConfig config = BaseConfig();
    config.systemTotalBytes = 1000;
    Start(config);
    m_root.WriteFile("C/used.bin", Bytes(600, 1));
    fs::create_directories(m_root.Path() / "C" / "DIR");
    // The payload size and the header value are separate columns, because Begin would send the
    // same number for both.
    const struct {
        std::uint32_t size;
        std::uint32_t value;
        const char* path;
    } cases[] = {
        {0, 0, "C:\\empty.bin"},      // nothing to send
        {401, 401, "C:\\big.bin"},    // more than the free 400 bytes
        {10, 10, "C:\\NOPE\\x.bin"},  // no parent
        {10, 10, "C:\\DIR"},          // a folder holds the name
        {10, 11, "C:\\x.bin"},        // header value and size disagree
        {10, 10, "D:\\x.bin"},        // no SD card
        {10, 10, "C:\\dot."},         // FAT drops a trailing dot
        {10, 10, "C:\\space "},       // and a trailing space
    };
    for (const auto& c : cases) {
        const ReceivedReply reply =
            Host().Call(kFileSystem, kDownload, DownloadPayload(c.size, c.path), c.value);
        EXPECT_NE(reply.ResultWord(), 0u) << c.path << " " << c.size;
        // A refused start must leave the recorder idle, or it would take the next case's request
        // for file data.
        EXPECT_EQ(Host().ReadStatus().state, 0) << c.path;
    }
    // Exactly the 400 free bytes are accepted, so the limit includes its last byte, and the
    // refusals before it used up no space.
    EXPECT_EQ(Begin(400, "C:\\fits.bin").ResultWord(), 0u);
}

}  // namespace
}  // namespace kemo::recorder::test
