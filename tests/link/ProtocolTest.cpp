// SPDX-License-Identifier: MIT
// Blocks on the wire, the waits and their status values.
#include <numeric>

#include "LinkTestFixture.h"
#include "link/LinkFacade.h"
#include "link/WireFormat.h"

namespace kemo::test {
namespace {

using wire::kClassDevice;
using wire::kClassFileSystem;

// Pins down the bytes of requests and replies and the status that each kind of wait ends with.
// Tests that use DeviceLink directly open the channel, send a request and then wait for the reply,
// in that order; those that call the Link functions get all three steps from one call and find the
// channel closed afterwards. The fake recorder supplies the blocks and keeps what was written.
// Waits run on the virtual clock, so elapsed times and read counts are compared exactly.
struct FramingCase {
    const char* name;
    std::size_t payloadLength;
    std::size_t blocks;
};

class FramingTest : public LinkTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, PayloadAndChecksumFillTheBlocks) {
    const FramingCase& c = GetParam();
    Bytes payload(c.payloadLength);
    // Starts at 1 and stays below 256 for the lengths used, so no payload byte is zero and payload
    // cannot be mistaken for padding.
    std::iota(payload.begin(), payload.end(), std::uint8_t{1});
    DeviceLink& link = TheDeviceLink();
    // SendRequest is called on an open channel throughout these tests; opening it is a step of its
    // own.
    ASSERT_TRUE(link.EnsureChannel());
    ASSERT_EQ(link.SendRequest(kClassFileSystem, 3, payload.data(), payload.size(), 0x1234),
              LinkStatus::Ok);

    ASSERT_EQ(device().writes.size(), c.blocks);
    Bytes wire;
    for (const Bytes& w : device().writes) {
        ASSERT_EQ(w.size(), 64u) << "each block goes out in its own 64-byte write";
        wire.insert(wire.end(), w.begin(), w.end());
    }
    // The low byte 0x83 joins the class bits with code 3. The check word is the same word with a
    // fixed mask applied by XOR, and the last argument of SendRequest travels as word 3.
    EXPECT_EQ(WordAt(wire, 0), 0xCD750183u);
    EXPECT_EQ(WordAt(wire, 1), 0xCD750183u ^ kCheckWordMask);
    EXPECT_EQ(WordAt(wire, 2), c.payloadLength);
    EXPECT_EQ(WordAt(wire, 3), 0x1234u);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), wire.begin() + 16)) << Hex(wire);
    // The payload is rounded up to whole words and the sum follows it. With 45 bytes there are 12
    // words, so the sum is word 16, the first word of the second block.
    const std::size_t words = (c.payloadLength + 3) / 4;
    EXPECT_EQ(WordAt(wire, words + 4), wire::WordSum(wire.data(), words + 4)) << Hex(wire);
    // Begins after the sum. With 61 bytes the sum is word 20, so bytes 84 to 127 must be zero.
    for (std::size_t i = 4 * (words + 5); i < wire.size(); ++i) {
        ASSERT_EQ(wire[i], 0) << "padding after the checksum at byte " << i << "\n" << Hex(wire);
    }
}

// A message takes 16 header bytes, the payload rounded up to four, and 4 bytes of sum. 44 bytes
// make exactly 64 and fit one block, while 45 make 68 and need two. 108 bytes make exactly 128,
// and 109 make 132 and need a third block.
INSTANTIATE_TEST_SUITE_P(Payloads, FramingTest,
                         ::testing::Values(FramingCase{"Empty", 0, 1},
                                           FramingCase{"FitsTheHeader", 44, 1},
                                           FramingCase{"SpillsIntoASecondBlock", 45, 2},
                                           FramingCase{"OddLength", 61, 2},
                                           FramingCase{"LastWordFillsTwoBlocks", 108, 2},
                                           FramingCase{"ThreeBlocks", 109, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LinkTest, AnEmptyRequestCarriesTheHeaderSumAtByte16) {
    DeviceLink& link = TheDeviceLink();
    ASSERT_TRUE(link.EnsureChannel());
    ASSERT_EQ(link.SendRequest(kClassDevice, 1, nullptr, 0, 0), LinkStatus::Ok);
    const Bytes& block = device().writes.at(0);
    // Without a payload the sum follows the header directly, as word 4. The addition is unsigned
    // and wraps at 32 bits, on both sides of the comparison.
    EXPECT_EQ(WordAt(block, 4),
              WordAt(block, 0) + WordAt(block, 1) + WordAt(block, 2) + WordAt(block, 3));
}

TEST_F(LinkTest, AnUnknownClassIsRefusedBeforeAnythingIsSent) {
    DeviceLink& link = TheDeviceLink();
    // The channel is opened first, so that the refusal can only be due to the class.
    ASSERT_TRUE(link.EnsureChannel());
    EXPECT_EQ(link.SendRequest(0x20, 1, nullptr, 0, 0), LinkStatus::SendFailed);
    EXPECT_TRUE(device().writes.empty());
}

TEST_F(LinkTest, AShortBlockWriteStopsTheRequestWithStatus2) {
    // 100 payload bytes make a message of 120 bytes, which is two blocks. The first write reports
    // 10 of its 64 bytes, and the second block must not follow it, since the device would then see
    // a message with a gap.
    device().writeLimit = 10;
    Bytes payload(100, 7);
    DeviceLink& link = TheDeviceLink();
    ASSERT_TRUE(link.EnsureChannel());
    EXPECT_EQ(link.SendRequest(kClassFileSystem, 4, payload.data(), payload.size(), 0),
              LinkStatus::SendFailed);
    EXPECT_EQ(device().writes.size(), 1u) << "the remaining blocks are not sent";
}

TEST_F(LinkTest, HandshakeSendsTheFiveWordsAndAcceptsTheirComplements) {
    // The idle block ends the ready wait; without it in front, the reply would be read while the
    // link still looks for an idle device.
    device().answers.push_back({ReadAnswer::Kind::Data, StatusBlock(0)});
    Bytes complements;
    for (std::uint32_t w : kHandshakeWords) {
        const Bytes one = Words({~w});
        complements.insert(complements.end(), one.begin(), one.end());
    }
    device().Queue(Reply(kClassDevice, 0, complements));
    EXPECT_EQ(LinkHandshake(), LinkStatus::Ok);
    ASSERT_EQ(device().writes.size(), 1u);
    for (std::size_t i = 0; i < 5; ++i) {
        // The payload starts at word 4, so the five handshake words are words 4 to 8 of the block.
        EXPECT_EQ(WordAt(device().writes[0], 4 + i), kHandshakeWords[i]);
    }
    // Contrast with the pending commands, which leave the channel open for their polls.
    EXPECT_FALSE(device().IsOpen()) << "one-shot calls close the channel";
}

TEST_F(LinkTest, HandshakeWithOneWrongWordIs5) {
    Bytes answer;
    for (std::uint32_t w : kHandshakeWords) {
        const Bytes one = Words({~w});
        answer.insert(answer.end(), one.begin(), one.end());
    }
    // Byte 12 is the first byte of the fourth word. The flip happens before Reply computes its
    // sum, so the frame is valid and only the comparison of the words can fail.
    answer[12] ^= 0x01;
    device().Queue(StatusBlock(0));
    device().Queue(Reply(kClassDevice, 0, answer));
    EXPECT_EQ(LinkHandshake(), LinkStatus::BadReply);
}

// ---- the ready wait ----

struct ReadyCase {
    const char* name;
    std::vector<ReadAnswer> answers;  // then the fallback answers
    // Left empty, the fake's own default applies once the answers run out, and that is an idle
    // block.
    std::optional<ReadAnswer> fallback;
    bool ready;
    // Compared only when the wait fails; in rows that become ready it has no effect.
    LinkStatus status;
    std::uint32_t waitedMs;
};

class ReadyWaitTest : public LinkTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ReadyWaitTest, EndsAsTheBlocksSay) {
    const ReadyCase& c = GetParam();
    for (const ReadAnswer& a : c.answers) {
        device().answers.push_back(a);
    }
    if (c.fallback) {
        // Copied by value into the function, so the device holds its own answer and no reference
        // into the test's parameter.
        const ReadAnswer fallback = *c.fallback;
        device().fallback = [fallback](std::size_t) { return fallback; };
    }
    const std::uint32_t start = Now();
    DeviceLink& link = TheDeviceLink();
    EXPECT_EQ(link.WaitReady(2000), c.ready);
    if (!c.ready) {
        EXPECT_EQ(link.LastStatus(), c.status);
    }
    EXPECT_EQ(Now() - start, c.waitedMs);
}

const ReadAnswer kBusy{ReadAnswer::Kind::Data, StatusBlock(1)};
const ReadAnswer kIdle{ReadAnswer::Kind::Data, StatusBlock(0)};
const ReadAnswer kShort{ReadAnswer::Kind::Data, Bytes(10, 0)};
// A full 64-byte block, so that it is the first word that disqualifies it and not the length, as
// with kShort.
const ReadAnswer kNoMagic{ReadAnswer::Kind::Data,
                          Words({0x12345678, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
// Keeps the 0xCD75 start but has 02 in the byte where this protocol carries 01.
const ReadAnswer kOtherVersion{ReadAnswer::Kind::Data,
                               Words({0xCD750200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};

// Each block that does not settle the matter costs a 10 ms pause: busy, short and foreign make 30
// ms before the idle block is read. A block with another protocol byte is final, so that row stops
// after the one pause for the busy block. With nothing but busy blocks the wait lasts the full
// 2000 ms.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReadyWaitTest,
    ::testing::Values(ReadyCase{"IdleAtOnce", {kIdle}, std::nullopt, true, LinkStatus::Ok, 0},
                      ReadyCase{"BusyShortAndForeignBlocksKeepWaiting",
                                {kBusy, kShort, kNoMagic, kIdle},
                                std::nullopt,
                                true,
                                LinkStatus::Ok,
                                30},
                      ReadyCase{"OtherProtocolByteEndsAtOnce",
                                {kBusy, kOtherVersion},
                                std::nullopt,
                                false,
                                LinkStatus::BadMagic,
                                10},
                      ReadyCase{
                          "BusyThroughoutIs11", {}, kBusy, false, LinkStatus::NotReady, 2000}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LinkTest, ANeverOpeningChannelEndsTheCommandWith2) {
    // With the only fake detached there is nothing to open, and the failure surfaces as the status
    // of a request that could not be sent.
    m_fake.Unplug();
    EXPECT_EQ(LinkHandshake(), LinkStatus::SendFailed);
}

// ---- reply waits ----

TEST_F(LinkTest, WaitReplyTakesTransferStatusAsStillRunningAndReadsTwoBlocksPerPause) {
    // Pauses of 1, 2, 4 and 8 ms, then of 10 ms until the 5000 ms are used up.
    constexpr std::size_t kPauses = 4 + (5000 - 15 + 9) / 10;
    DeviceLink& link = TheDeviceLink();
    ASSERT_TRUE(link.EnsureChannel());
    ASSERT_EQ(link.SendRequest(kClassDevice, 1, nullptr, 0, 0), LinkStatus::Ok);
    device().fallback = [](std::size_t) {
        return ReadAnswer{ReadAnswer::Kind::Data, StatusBlock(3)};
    };
    const std::uint32_t start = Now();
    EXPECT_EQ(link.WaitReply(5000), LinkStatus::TimedOut);
    EXPECT_EQ(Now() - start, 5000u);
    // The first four pauses take 15 ms and the remaining 4985 ms need 499 more, the last one
    // shortened to 5 ms. That makes 503 pauses and 1006 reads, two for each pause.
    EXPECT_EQ(device().readSizes.size(), 1u + 2u * kPauses - 1u);
}

TEST_F(LinkTest, AReplyThatFollowsSoonIsTakenAfterAShortPause) {
    DeviceLink& link = TheDeviceLink();
    ASSERT_TRUE(link.EnsureChannel());
    ASSERT_EQ(link.SendRequest(kClassDevice, 1, nullptr, 0, 0), LinkStatus::Ok);
    // Three status blocks come before the reply, enough to get past the reads made before the
    // first pause but not to need a second one.
    for (int i = 0; i < 3; ++i) {
        device().Queue(StatusBlock(3));
    }
    device().Queue(Reply(kClassDevice, 1, Bytes(20, 0)));
    const std::uint32_t start = Now();
    EXPECT_EQ(link.WaitReply(5000), LinkStatus::Ok);
    // Only the first pause, of 1 ms, was spent. Fixed pauses of 10 ms would make every quick
    // command pay for the slow ones.
    EXPECT_EQ(Now() - start, 1u) << "not a whole 10 ms step";
    EXPECT_EQ(device().readSizes.size(), 4u);
}

TEST_F(LinkTest, AReplyWithAnotherCheckWordIsRefusedWith5) {
    DeviceLink& link = TheDeviceLink();
    ASSERT_TRUE(link.EnsureChannel());
    ASSERT_EQ(link.SendRequest(kClassDevice, 1, nullptr, 0, 0), LinkStatus::Ok);
    // The last argument flips one bit of the check word, while the sum still matches the altered
    // header.
    device().Queue(Reply(kClassDevice, 1, Bytes(68, 0), 0x100));
    EXPECT_EQ(link.WaitReply(5000), LinkStatus::BadReply);
}

TEST_F(LinkTest, AForeignBlockDuringTheReplyWaitIs14) {
    DeviceLink& link = TheDeviceLink();
    ASSERT_TRUE(link.EnsureChannel());
    ASSERT_EQ(link.SendRequest(kClassDevice, 1, nullptr, 0, 0), LinkStatus::Ok);
    device().Queue(StatusBlock(1));
    // The ready wait skips this same block and goes on. After a request has been sent it ends the
    // wait at once, with a status of its own.
    device().Queue(kNoMagic.data);
    EXPECT_EQ(link.WaitReply(5000), LinkStatus::UnexpectedBlock);
}

TEST_F(LinkTest, ADeviceThatNeverAnswersAReadGives3) {
    DeviceLink& link = TheDeviceLink();
    ASSERT_TRUE(link.EnsureChannel());
    ASSERT_EQ(link.SendRequest(kClassDevice, 1, nullptr, 0, 0), LinkStatus::Ok);
    // The read itself never completes, unlike a device that keeps sending status blocks, so the
    // result is ReadFailed and not TimedOut.
    device().QueueSilence();
    EXPECT_EQ(link.WaitReply(5000), LinkStatus::ReadFailed);
}

// ---- reply payloads ----

TEST_F(LinkTest, DeviceInformationSpansTwoBlocksAndIsVerified) {
    // 16 + 68 + 4 bytes make 88, so the reply fills one block and runs into a second, and both are
    // needed to check the sum.
    Bytes payload(68, 0);
    // The versions are 16-bit values with the low byte first: bytes 2 and 1 read as 0x0102, bytes
    // 4 and 3 as 0x0304.
    payload[4] = 2;
    payload[5] = 1;
    payload[6] = 4;
    payload[7] = 3;
    const char name[] = "KEMO Test";
    // std::end of the array lies after its NUL, so the terminator is copied along with the name.
    std::copy(std::begin(name), std::end(name), payload.begin() + 8);
    device().Queue(StatusBlock(0));
    device().Queue(Reply(kClassDevice, 1, payload));
    DeviceInfo info;
    ASSERT_EQ(LinkReadDeviceInfo(info), LinkStatus::Ok);
    EXPECT_EQ(info.FirstVersion(), 0x0102);
    EXPECT_EQ(info.SecondVersion(), 0x0304);
    EXPECT_EQ(info.FirmwareName(), "KEMO Test");
}

TEST_F(LinkTest, ADamagedContinuationBlockIs5) {
    Bytes reply = Reply(kClassDevice, 1, Bytes(68, 9));
    // Byte 70 lies in the second block. The sum was computed before the flip, so the header in the
    // first block is in order and only the check over the whole message notices.
    reply[70] ^= 0x40;
    device().Queue(StatusBlock(0));
    device().Queue(reply);
    DeviceInfo info;
    EXPECT_EQ(LinkReadDeviceInfo(info), LinkStatus::BadReply);
}

TEST_F(LinkTest, DriveInformationWithAnotherLengthIs5) {
    device().Queue(StatusBlock(0));
    // Correctly framed, but 36 bytes long where drive information has 40; the length alone makes
    // it a bad reply.
    device().Queue(Reply(kClassFileSystem, 0, Bytes(36, 0)));
    DriveInfo info;
    EXPECT_EQ(LinkReadDriveInfo(DeviceArea::SdCard, info), LinkStatus::BadReply);
    EXPECT_EQ(WordAt(device().writes.at(0), 4), 1u) << "the area travels as the payload word";
}

TEST_F(LinkTest, DriveInformationCarriesTotalUsedAndFree) {
    device().Queue(StatusBlock(0));
    // Word 0 is the result and must be zero; total, used and free follow. The payload is then
    // stretched to 40 bytes, because another length would be refused.
    Bytes payload = Words({0, 1000, 400, 600});
    payload.resize(40, 0);
    device().Queue(Reply(kClassFileSystem, 0, payload));
    DriveInfo info;
    ASSERT_EQ(LinkReadDriveInfo(DeviceArea::System, info), LinkStatus::Ok);
    EXPECT_EQ(info.TotalBytes(), 1000u);
    EXPECT_EQ(info.UsedBytes(), 400u);
    EXPECT_EQ(info.FreeBytes(), 600u);
}

TEST_F(LinkTest, ARefusingResultWordMakesAOneShotCommand5) {
    device().Queue(StatusBlock(0));
    Bytes payload = Words({7});
    // Given the right length so that the result word 7 is the only thing left to refuse.
    payload.resize(40, 0);
    device().Queue(Reply(kClassFileSystem, 0, payload));
    DriveInfo info;
    EXPECT_EQ(LinkReadDriveInfo(DeviceArea::SdCard, info), LinkStatus::BadReply);
}

}  // namespace
}  // namespace kemo::test
