// SPDX-License-Identifier: MIT
// Each fault a test can arm, seen from the host's side of the pipes.

#include <gtest/gtest.h>

#include <filesystem>

#include "RecorderTestHost.h"
#include "link/SharedConstants.h"

namespace kemo::recorder::test {
namespace {

using FaultPlanTest = RecorderTest;

Bytes AreaPayload(std::uint32_t area) {
    Bytes payload;
    AppendWord(payload, area);
    return payload;
}

// It reads the pipe directly, so a test can see a short or empty delivery and the pipe's own
// result. The buffer is cut to the bytes delivered, which may leave it empty.
std::size_t RawRead(EmulatedRecorder& recorder, Bytes& into, PipeResult& result) {
    into.assign(64, 0);
    std::size_t delivered = 0;
    result = recorder.HostRead(into.data(), into.size(), delivered);
    into.resize(delivered);
    return delivered;
}

TEST_F(FaultPlanTest, DroppedBlockIsLostAndTheReadDeliversNothing) {
    Start();
    Host().ReadStatus();  // blocks sent before arming do not count
    // Blocks are counted from the moment of arming, starting at 1, so the second reply is the one
    // that is lost.
    Recorder().Faults().dropBlock = 2;
    Host().Send(kDevice, 0, HandshakePayload());
    Host().Send(kDevice, 0, HandshakePayload());
    EXPECT_FALSE(AsStatus(Host().ReadBlock()).isStatus) << "block 1: the first reply";
    Bytes block;
    PipeResult result{};
    EXPECT_EQ(RawRead(Recorder(), block, result), 0u) << "block 2: the second reply, lost";
    // A lost block is a successful read of no bytes, unlike NoData, which a recorder that stopped
    // answering gives.
    EXPECT_EQ(result, PipeResult::Data);
    EXPECT_EQ(Host().ReadStatus().state, 0) << "nothing left of it";
    EXPECT_FALSE(Recorder().Faults().dropBlock.has_value()) << "a one-shot fault clears";
    EXPECT_EQ(Host().ReadBlock().size(), 64u);
}

TEST_F(FaultPlanTest, CorruptedBlockHasOnePayloadByteFlipped) {
    Start();
    Recorder().Faults().corruptBlock = 1;
    Host().Send(kDevice, 0, HandshakePayload());
    const ReceivedReply reply = Host().ReadReply();
    // The complement is taken first and then the low byte is inverted, so all eight bits of one
    // payload byte are wrong and the second word is untouched.
    EXPECT_EQ(reply.PayloadWord(0), ~kHandshakeWords[0] ^ 0xFFu);
    EXPECT_EQ(reply.PayloadWord(1), ~kHandshakeWords[1]);
    // The checksum in the block does not follow the damage, which is how a host can notice it.
    EXPECT_FALSE(reply.checksumMatches);
    EXPECT_TRUE(Host().Call(kDevice, 0, HandshakePayload()).checksumMatches) << "only once";
}

TEST_F(FaultPlanTest, DelayedReplyShowsBusyUntilItsTimeHasCome) {
    Start();
    Recorder().Faults().delayBlockMs = 50;
    Host().Send(kDevice, 0, HandshakePayload());
    EXPECT_EQ(Host().ReadStatus().state, 1);
    // The delay is exact: after 49 ms the recorder is still busy, and the 50th makes the reply
    // available.
    m_clock.Advance(49);
    EXPECT_EQ(Host().ReadStatus().state, 1);
    m_clock.Advance(1);
    EXPECT_EQ(Host().ReadReply().PayloadWord(0), ~kHandshakeWords[0]);
}

TEST_F(FaultPlanTest, StayingBusyAnswersNothingButBusyStatus) {
    Start();
    Recorder().Faults().stayBusy = true;
    Host().Send(kDevice, 0, HandshakePayload());
    for (int i = 0; i < 3; ++i) {
        m_clock.Advance(1000);
        EXPECT_EQ(Host().ReadStatus().state, 1);
    }
    Recorder().Faults().stayBusy = false;
    // Had the request been accepted while busy, its reply would now come in place of an idle
    // status block.
    EXPECT_EQ(Host().ReadStatus().state, 0) << "the request was never taken";
}

TEST_F(FaultPlanTest, StoppedRecorderHasNoDataForAnyRead) {
    Start();
    Host().Send(kDevice, 0, HandshakePayload());
    // The request was sent before the fault was armed, so even a reply that is already due is held
    // back.
    Recorder().Faults().stopAnswering = true;
    Bytes block;
    PipeResult result{};
    EXPECT_EQ(RawRead(Recorder(), block, result), 0u);
    EXPECT_EQ(result, PipeResult::NoData);
}

TEST_F(FaultPlanTest, UnplugsAfterTheArmedByteCount) {
    Start();
    Host().ReadStatus();
    // The count runs over both directions from here on: the 64 bytes of the request leave 36 for
    // the read. The status block read before arming is not included.
    Recorder().Faults().unplugAfterBytes = 100;
    Host().Send(kDevice, 0, HandshakePayload());  // 64 bytes
    Bytes block;
    PipeResult result{};
    EXPECT_EQ(RawRead(Recorder(), block, result), 36u) << "the bytes left before it vanishes";
    EXPECT_EQ(result, PipeResult::Data);
    EXPECT_TRUE(Recorder().IsUnplugged());
    EXPECT_EQ(RawRead(Recorder(), block, result), 0u);
    EXPECT_EQ(result, PipeResult::Gone);
    std::size_t accepted = 1;
    // The last read left the block empty, so this writes no bytes, and even that reports that the
    // recorder is gone. PipeResult::Gone therefore does not depend on data being moved.
    EXPECT_EQ(Recorder().HostWrite(block.data(), 0, accepted), PipeResult::Gone);
}

TEST_F(FaultPlanTest, WrongCheckWordOnEveryReplyHeader) {
    Start();
    Recorder().Faults().wrongCheckWord = true;
    for (int i = 0; i < 2; ++i) {
        const ReceivedReply reply = Host().Call(kDevice, 0, HandshakePayload());
        // Only the lowest bit differs, and the fault stays armed for every reply, unlike those
        // that clear after one use.
        EXPECT_EQ(reply.checkWord, CheckWordOf(CommandWord(kDevice, 0)) ^ 1u);
        EXPECT_TRUE(reply.checksumMatches) << "the frame is otherwise sound";
    }
}

TEST_F(FaultPlanTest, FailResultForcesTheNextReplyAndTheCommandIsNotCarriedOut) {
    Start();
    // The fault waits for a reply that carries a result, so the handshake passes without using it
    // up.
    Recorder().Faults().failResult = 77;
    const ReceivedReply handshake = Host().Call(kDevice, 0, HandshakePayload());
    EXPECT_EQ(handshake.PayloadWord(0), ~kHandshakeWords[0]) << "a handshake has no result";
    const ReceivedReply forced = Host().Call(kFileSystem, 4, PathPayload("C:\\NEW"));
    EXPECT_EQ(forced.ResultWord(), 77u);
    // The forced result stands in place of the command's own work: no folder is created in the
    // recorder's tree.
    EXPECT_FALSE(std::filesystem::exists(m_root.Path() / "C" / "NEW"));
    const ReceivedReply next = Host().Call(kFileSystem, 0, AreaPayload(0));
    EXPECT_EQ(next.length, 40u);
    // The fault has been used up by the forced reply, so this command is carried out and answers
    // with its own data.
    EXPECT_EQ(next.ResultWord(), 0u);
}

}  // namespace
}  // namespace kemo::recorder::test
