// SPDX-License-Identifier: MIT
// Framing and the device-class requests: handshake, device information, device state, drive
// information, and requests whose frame does not hold.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RecorderTestHost.h"
#include "link/SharedConstants.h"

namespace kemo::recorder::test {
namespace {

using ProtocolTest = RecorderTest;

// Checks the framing of requests and replies and the answers to the basic information requests.
// Most tests send a request through Host().Call and compare the reply's words; the tests of
// broken, stray or split requests write raw blocks themselves and then read the status or the
// reply. Everything travels in 64-byte blocks: a 16-byte header with command word, check word and
// length, then the payload, a checksum word and zero fill. With nothing to report, a read yields a
// status block that holds kCommandBase and otherwise zeros.
TEST_F(ProtocolTest, IdleRecorderAnswersAReadWithAnIdleStatusBlock) {
    Start();
    const Bytes block = Host().ReadBlock();
    ASSERT_EQ(block.size(), 64u);
    EXPECT_EQ(WordAt(block, 0), kCommandBase);
    for (std::size_t i = 4; i < 64; ++i) {
        EXPECT_EQ(block[i], 0) << "byte " << i;
    }
}

// This reply has no result word: its 20 bytes are five complemented words from the first on.
// Header, payload and checksum make 16 + 20 + 4 = 40 bytes, filled up to one block.
TEST_F(ProtocolTest, HandshakeRepliesWithTheComplementOfEachWord) {
    Start();
    const ReceivedReply reply = Host().Call(kDevice, 0, HandshakePayload());
    EXPECT_EQ(reply.commandWord, CommandWord(kDevice, 0));
    EXPECT_EQ(reply.checkWord, CheckWordOf(CommandWord(kDevice, 0)));
    ASSERT_EQ(reply.length, 20u);
    for (std::size_t i = 0; i < kHandshakeWords.size(); ++i) {
        EXPECT_EQ(reply.PayloadWord(i), ~kHandshakeWords[i]) << "word " << i;
    }
    EXPECT_EQ(reply.raw.size(), 64u);
    EXPECT_TRUE(reply.checksumMatches);
    EXPECT_TRUE(reply.zeroFilled);
}

TEST_F(ProtocolTest, DeviceInfoCarriesVersionsAndNameInTwoChecksummedBlocks) {
    RecorderConfig config = BaseConfig();
    config.firmwareName = "Caf\xC3\xA9 Recorder";  // é becomes one byte in code page 1252
    config.firstVersion = 0x0102;
    config.secondVersion = 0x0A0B;
    Start(config);
    const ReceivedReply reply = Host().Call(kDevice, 1, {});
    ASSERT_EQ(reply.length, 68u);
    // 16 + 68 + 4 = 88 bytes do not fit one block, so the reply takes two.
    EXPECT_EQ(reply.raw.size(), 128u);
    EXPECT_TRUE(reply.checksumMatches);
    EXPECT_TRUE(reply.zeroFilled);
    EXPECT_EQ(reply.ResultWord(), 0u);
    // Skips the result word. The two versions follow, low byte first, so 0x0102 arrives as 02 01,
    // and the name starts at byte 4.
    const Bytes info(reply.payload.begin() + 4, reply.payload.end());
    EXPECT_EQ(info[0] | info[1] << 8, 0x0102);
    EXPECT_EQ(info[2] | info[3] << 8, 0x0A0B);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data() + 4)), "Caf\xE9 Recorder");
}

TEST_F(ProtocolTest, DeviceStateTellsWhetherTheSdCardIsPresent) {
    Start();
    ReceivedReply reply = Host().Call(kDevice, 12, {});
    ASSERT_EQ(reply.length, 36u);
    EXPECT_TRUE(reply.checksumMatches);
    EXPECT_EQ(reply.ResultWord(), 0u);
    EXPECT_EQ(reply.PayloadWord(1) & 1u, 0u);

    // The card appears while the recorder is running, so its presence has to be looked up for each
    // request.
    std::filesystem::create_directories(m_root.Path() / "D");
    reply = Host().Call(kDevice, 12, {});
    EXPECT_EQ(reply.PayloadWord(1) & 1u, 1u);
}

TEST_F(ProtocolTest, DriveInfoCountsTheFilesOfEachArea) {
    RecorderConfig config = BaseConfig();
    config.systemTotalBytes = 10000;
    config.sdCardTotalBytes = 1200;
    Start(config);
    m_root.WriteFile("C/a.wav", Bytes(1000, 1));
    m_root.WriteFile("C/VOICE/b.wav", Bytes(500, 2));

    Bytes area;
    AppendWord(area, 0);
    ReceivedReply reply = Host().Call(kFileSystem, 0, area);
    ASSERT_EQ(reply.length, 40u);
    EXPECT_TRUE(reply.checksumMatches);
    EXPECT_EQ(reply.ResultWord(), 0u);
    EXPECT_EQ(reply.PayloadWord(1), 10000u);
    EXPECT_EQ(reply.PayloadWord(2), 1500u);
    // Free is total less used: 10000 - 1500, with the file in the subfolder counted in.
    EXPECT_EQ(reply.PayloadWord(3), 8500u);
    for (std::size_t i = 4; i < 10; ++i) {
        EXPECT_EQ(reply.PayloadWord(i), 0u);
    }

    // Overwrites the area number in place, so the same payload now asks for area 1.
    PutWord(area, 0, 1);
    reply = Host().Call(kFileSystem, 0, area);
    EXPECT_NE(reply.ResultWord(), 0u) << "no SD card without DIR/D";

    m_root.WriteFile("D/big.wav", Bytes(1500, 3));  // more than the card holds: free stays 0
    reply = Host().Call(kFileSystem, 0, area);
    EXPECT_EQ(reply.ResultWord(), 0u);
    EXPECT_EQ(reply.PayloadWord(1), 1200u);
    EXPECT_EQ(reply.PayloadWord(2), 1500u);
    EXPECT_EQ(reply.PayloadWord(3), 0u);
}

// One faulty request; what also serves as the test's name, so it may hold only letters, digits and
// underscores.
struct BrokenFrame {
    const char* what;
    std::uint32_t commandWord;
    std::uint32_t checkWord;
    std::uint32_t length;
    bool breakChecksum;
};

class BrokenFrameTest : public RecorderTest, public ::testing::WithParamInterface<BrokenFrame> {};

TEST_P(BrokenFrameTest, IsRefusedWithANonZeroResultEchoingItsWords) {
    Start();
    const BrokenFrame& frame = GetParam();
    // A length over 40 is only claimed, not sent: for 5000 the message has an empty payload, and
    // the refusal must come without waiting for the rest.
    Bytes payload(frame.length <= 40 ? frame.length : 0, 0);
    Bytes message = FrameRequest(frame.commandWord, frame.checkWord, 0, payload);
    PutWord(message, 8, frame.length);
    if (frame.breakChecksum) {
        // The checksum word follows header and payload, so for a length of 8 this flips the lowest
        // bit of byte 24.
        message[16 + payload.size()] ^= 0x01;
    }
    Host().WriteBlocks(message);
    const ReceivedReply reply = Host().ReadReply();
    EXPECT_EQ(reply.commandWord, frame.commandWord);
    EXPECT_EQ(reply.checkWord, frame.checkWord);
    EXPECT_TRUE(reply.checksumMatches);
    EXPECT_NE(reply.ResultWord(), 0u);
    EXPECT_TRUE(Host().ReadStatus().state == 0) << "nothing else follows";
}

const std::uint32_t kInfo = CommandWord(kDevice, 1);

// The rows with a bad class or code carry a matching check word, so it is the class or code itself
// that gets them refused.
INSTANTIATE_TEST_SUITE_P(
    Frames, BrokenFrameTest,
    ::testing::Values(BrokenFrame{"WrongCheckWord", kInfo, CheckWordOf(kInfo) ^ 0x100, 0, false},
                      BrokenFrame{"WrongChecksum", kInfo, CheckWordOf(kInfo), 8, true},
                      BrokenFrame{"OverlongLength", kInfo, CheckWordOf(kInfo), 5000, false},
                      BrokenFrame{"InvalidClass", kCommandBase | 0xC1,
                                  CheckWordOf(kCommandBase | 0xC1), 0, false},
                      BrokenFrame{"UnknownCode", CommandWord(kDevice, 33),
                                  CheckWordOf(CommandWord(kDevice, 33)), 0, false}),
    [](const auto& p) { return std::string(p.param.what); });

// Unlike a broken frame, which is refused with a reply, these blocks get no answer at all. The
// second has a matching check word and fails on its command word alone, whose byte 1 is 2.
TEST_F(ProtocolTest, GarbageThatIsNoHeaderIsDroppedAndTheRecorderStillAnswers) {
    Start();
    Bytes garbage(64, 0x5A);
    Host().WriteBlocks(garbage);
    Bytes almost = FrameRequest(0xCD750240u, CheckWordOf(0xCD750240u), 0, {});  // byte 1 != 1
    Host().WriteBlocks(almost);
    EXPECT_EQ(Host().ReadStatus().state, 0);

    const ReceivedReply reply = Host().Call(kDevice, 0, HandshakePayload());
    EXPECT_EQ(reply.PayloadWord(0), ~kHandshakeWords[0]);
}

TEST_F(ProtocolTest, RequestSpanningTwoBlocksIsGatheredBeforeItIsAnswered) {
    Start();
    const std::string folder(38, 'F');
    std::filesystem::create_directories(m_root.Path() / "C" / folder / "sub");
    // Header and checksum leave 64 - 20 = 44 bytes of payload in one block, which this path
    // exceeds.
    const std::string path = "C:\\" + folder + "\\sub\\";  // 46 bytes with its NUL
    const Bytes message =
        FrameRequest(CommandWord(kFileSystem, 3), CheckWordOf(CommandWord(kFileSystem, 3)), 0,
                     PathPayload(path));
    ASSERT_EQ(message.size(), 128u);
    Host().WriteBlocks(Bytes(message.begin(), message.begin() + 64));
    EXPECT_EQ(Host().ReadStatus().state, 0) << "half a request gets no reply yet";
    Host().WriteBlocks(Bytes(message.begin() + 64, message.end()));
    const ReceivedReply reply = Host().ReadReply();
    EXPECT_EQ(reply.ResultWord(), 0u);
    EXPECT_EQ(reply.PayloadWord(2), 2u) << "only . and ..";
}

}  // namespace
}  // namespace kemo::recorder::test
