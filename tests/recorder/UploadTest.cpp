// SPDX-License-Identifier: MIT
// Uploads (recorder to PC): the start reply, then chunks asked for one by one, each an
// acknowledgement block and the data, the last one closed by the checksum of the file.

#include <gtest/gtest.h>

#include <algorithm>

#include "RecorderTestHost.h"

namespace kemo::recorder::test {
namespace {

// Checks how the emulated recorder serves files to the host. Each test puts files below the
// temporary root's C folder, which the recorder addresses as C:\, and asks for an upload with
// Call. Status blocks then show what is ready: state 3 with a byte count while data waits, state 0
// once there is none. The size test walks a whole transfer chunk by chunk, while the others cover
// the count's limit, the empty file and refusals.
constexpr std::uint8_t kUpload = 8;
constexpr std::uint8_t kNextChunk = 5;

using UploadTest = RecorderTest;

Bytes AskPayload(std::uint32_t count) {
    Bytes payload;
    AppendWord(payload, count);
    return payload;
}

class UploadSizeTest : public RecorderTest, public ::testing::WithParamInterface<std::size_t> {};

// The sizes cover a single short chunk, exactly one full chunk, and several chunks with a length
// that is not a whole number of words.
TEST_P(UploadSizeTest, ChunksCarryTheFileAndTheLastOneItsChecksum) {
    Start();
    const Bytes file = PatternBytes(GetParam(), 21);
    m_root.WriteFile("C/VOICE/rec.wav", file);

    const ReceivedReply start =
        Host().Call(kFileSystem, kUpload, PathPayload("C:\\VOICE\\rec.wav"));
    ASSERT_EQ(start.length, 8u);
    ASSERT_EQ(start.ResultWord(), 0u);
    // The start reply gives the true size, 40001 for the largest case, while the status counts
    // below include the padding and begin at 40004.
    ASSERT_EQ(start.PayloadWord(1), file.size());

    Bytes padded = file;
    padded.resize((file.size() + 3) / 4 * 4, 0);
    Bytes received;
    std::size_t remaining = padded.size();
    while (remaining > 0) {
        const StatusReport status = Host().ReadStatus();
        EXPECT_EQ(status.state, 3);
        EXPECT_EQ(status.count, remaining);
        const std::size_t chunk = std::min<std::size_t>(remaining, 16384);
        const bool last = chunk == remaining;
        // The last ask must include the checksum word. For 40001 bytes the asks are 16384, 16384
        // and 7236 + 4 = 7240.
        const std::size_t asked = last ? chunk + 4 : chunk;
        Host().Send(kTransfer, kNextChunk, AskPayload(static_cast<std::uint32_t>(asked)));

        const Bytes ack = Host().ReadBlock();
        EXPECT_EQ(WordAt(ack, 0), CommandWord(kTransfer, kNextChunk));
        EXPECT_EQ(WordAt(ack, 8), 4u);
        EXPECT_EQ(WordAt(ack, 16), 0u) << "result";
        EXPECT_EQ(WordAt(ack, 20), SumOfWords(ack, 20)) << "acknowledgement checksum";

        // The data starts in a block of its own after the acknowledgement and is filled to whole
        // blocks, so an ask of 7240 is read as 7296 bytes. Reading less would leave fill in the
        // pipe for the next ReadStatus.
        const Bytes data = Host().ReadBytes((asked + 63) / 64 * 64);
        received.insert(received.end(), data.begin(),
                        data.begin() + static_cast<std::ptrdiff_t>(chunk));
        if (last) {
            EXPECT_EQ(WordAt(data, chunk), SumOfWords(padded, padded.size())) << "file checksum";
        }
        EXPECT_TRUE(std::all_of(data.begin() + static_cast<std::ptrdiff_t>(asked), data.end(),
                                [](auto b) { return b == 0; }));
        remaining -= chunk;
    }
    EXPECT_EQ(received, padded);
    EXPECT_EQ(Host().ReadStatus().state, 0) << "idle after the last chunk";
}

INSTANTIATE_TEST_SUITE_P(Sizes, UploadSizeTest, ::testing::Values(100, 16384, 40001));

TEST_F(UploadTest, StatusReportsAtMostOneMebibyteReady) {
    Start();
    m_root.WriteFile("C/big.bin", Bytes(3 * 1024 * 1024, 1));
    ASSERT_EQ(Host().Call(kFileSystem, kUpload, PathPayload("C:\\big.bin")).ResultWord(), 0u);
    const StatusReport status = Host().ReadStatus();
    EXPECT_EQ(status.state, 3);
    EXPECT_EQ(status.count, 1024u * 1024u);
}

TEST_F(UploadTest, EmptyFileGoesStraightBackToIdle) {
    Start();
    m_root.WriteFile("C/empty.wav", {});
    const ReceivedReply start = Host().Call(kFileSystem, kUpload, PathPayload("C:\\empty.wav"));
    EXPECT_EQ(start.ResultWord(), 0u);
    EXPECT_EQ(start.PayloadWord(1), 0u);
    EXPECT_EQ(Host().ReadStatus().state, 0);
}

TEST_F(UploadTest, MissingFileFolderOrLinkIsRefused) {
    Start();
    std::filesystem::create_directories(m_root.Path() / "C" / "DIR");
    // Creating a symlink does not require its target to exist, so the test does not depend on that
    // file.
    std::filesystem::create_symlink("/etc/hostname", m_root.Path() / "C" / "link");
    for (const char* path : {"C:\\none.wav", "C:\\DIR", "C:\\link", "C:\\..\\recorder.ini"}) {
        const ReceivedReply reply = Host().Call(kFileSystem, kUpload, PathPayload(path));
        EXPECT_EQ(reply.length, 8u);
        EXPECT_NE(reply.ResultWord(), 0u) << path;
        // Idle after each refusal shows that no upload was left open for the next path.
        EXPECT_EQ(Host().ReadStatus().state, 0) << path;
    }
}

TEST_F(UploadTest, ChunkAskedWithoutAnUploadOrOfAWrongSizeIsRefused) {
    Start();
    EXPECT_NE(Host().Call(kTransfer, kNextChunk, AskPayload(64)).ResultWord(), 0u);

    m_root.WriteFile("C/a.wav", Bytes(100, 1));
    ASSERT_EQ(Host().Call(kFileSystem, kUpload, PathPayload("C:\\a.wav")).ResultWord(), 0u);
    // With 100 bytes waiting, the closing ask would be 104. These are nothing at all, a broken
    // word, more than is left, and a full chunk plus checksum, which fits only when 16384 bytes
    // remain.
    for (const std::uint32_t asked : {0u, 6u, 104u + 8u, 16384u + 4u}) {
        EXPECT_NE(Host().Call(kTransfer, kNextChunk, AskPayload(asked)).ResultWord(), 0u) << asked;
    }
    EXPECT_EQ(Host().ReadStatus().count, 100u) << "a refused ask moves nothing";
}

}  // namespace
}  // namespace kemo::recorder::test
