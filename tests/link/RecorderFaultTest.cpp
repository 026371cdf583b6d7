// SPDX-License-Identifier: MIT
// The link against the emulated recorder and its fault plan: what a failure looks like to
// the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "AttachedRecorderFixture.h"
#include "link/DeviceLink.h"
#include "link/LinkFacade.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "recorder/EmulatedRecorderInterface.h"

namespace kemo::test {
namespace {

namespace fs = std::filesystem;

// Runs the link's facade functions against an emulated recorder and breaks it through its fault
// plan. SetUp attaches the recorder; a test then starts an operation, usually sets a fault after
// the start has succeeded, and drives the operation on with DownloadSteps, UploadSteps or
// PollToEnd until the status is no longer Running. The final status is compared, and for several
// transfers also whether a file was left behind. Time is virtual, so waits can be measured without
// passing in real time.
class RecorderFaultTest : public AttachedRecorderFixture {
protected:
    void SetUp() override {
        recorder::RecorderConfig config;
        config.pendingBusyMs = 200;
        Attach("kemo-link-faults", config);
    }

    // This is the attached recorder's own plan, not a copy, so a change made in the middle of a
    // transfer affects the steps that follow. It needs the recorder that SetUp attached.
    recorder::FaultPlan& Faults() { return m_recorder->Recorder().Faults(); }

    // The name is relative to the test's root: 'D/memo.wav' lands in the recorder's storage, while
    // a bare 'song.mp3' lies beside the areas and plays the PC file. An area's folder must already
    // exist.
    fs::path WriteFile(const std::string& name, std::size_t size) {
        const fs::path path = m_root / name;
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i) {
            // The bytes run 7, 38, 69 and so on, cut to eight bits. As 31 is odd, the pattern
            // repeats only after 256 bytes, so neighbouring bytes differ.
            out.put(static_cast<char>(i * 31 + 7));
        }
        return path;
    }

    static LinkStatus DownloadSteps() {
        LinkStatus s = LinkStatus::Running;
        // Any status but Running ends the loop, failures included, so the caller gets the first
        // one that settles the transfer. The byte count of a step is dropped.
        while (s == LinkStatus::Running) {
            std::uint32_t sent = 0;
            s = LinkContinueDownload(sent);
        }
        return s;
    }

    static LinkStatus UploadSteps() {
        LinkStatus s = LinkStatus::Running;
        while (s == LinkStatus::Running) {
            std::uint32_t received = 0;
            s = LinkContinueUpload(received);
        }
        return s;
    }

    static LinkStatus PollToEnd() {
        LinkStatus s = LinkStatus::Running;
        while (s == LinkStatus::Running) {
            // The pause lets virtual time move on between polls; the recorder is configured with a
            // busy time of 200 ms.
            platform::SleepMs(100);
            s = LinkPoll();
        }
        return s;
    }

    platform::ScopedVirtualClock m_clock;
};

TEST_F(RecorderFaultTest, AHealthyRecorderAnswersTheHandshake) {
    EXPECT_EQ(LinkHandshake(), LinkStatus::Ok);
}

TEST_F(RecorderFaultTest, ADownloadTheDeviceRefusesAtTheEndFailsWith5AndLeavesNoFile) {
    const fs::path pc = WriteFile("song.mp3", 40000);
    ASSERT_EQ(LinkBeginDownload(pc.string(), "D:\\song.mp3"), LinkStatus::Running);
    // Set only now, so that the start of the download is still accepted and the refusal meets a
    // transfer under way.
    Faults().failResult = 12;
    EXPECT_EQ(DownloadSteps(), LinkStatus::BadReply);
    EXPECT_FALSE(fs::exists(m_root / "D" / "song.mp3"));
}

TEST_F(RecorderFaultTest, ADownloadTheRecorderStopsTakingEndsWithTheWriteFailureWithinTheBound) {
    const fs::path pc = WriteFile("song.mp3", 100000);
    ASSERT_EQ(LinkBeginDownload(pc.string(), "D:\\song.mp3"), LinkStatus::Running);
    std::uint32_t sent = 0;
    // One step must succeed first, so that the recorder stops in the middle of the data and not at
    // the start.
    ASSERT_EQ(LinkContinueDownload(sent), LinkStatus::Running);
    Faults().stopTakingData = true;
    // Only the failing step is timed. The lower limit proves that the link waited its full bound
    // before giving up, the upper one that the wait was not repeated.
    const std::uint32_t start = m_clock.Now();
    EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::SendFailed);
    const std::uint32_t waited = m_clock.Now() - start;
    EXPECT_GE(waited, platform::kWriteBoundMs);
    EXPECT_LE(waited, platform::kWriteBoundMs + 100) << "one bound, not one per slice";
    EXPECT_FALSE(fs::exists(m_root / "D" / "song.mp3"));
}

TEST_F(RecorderFaultTest, ADownloadWhoseFinalReplyNeverComesFailsWith8) {
    const fs::path pc = WriteFile("song.mp3", 100);
    ASSERT_EQ(LinkBeginDownload(pc.string(), "D:\\song.mp3"), LinkStatus::Running);
    Faults().delayBlockMs = 60000;
    EXPECT_EQ(DownloadSteps(), LinkStatus::TimedOut);
}

TEST_F(RecorderFaultTest, AnUploadWhoseDataWasDamagedFailsWith16AndLeavesNoFile) {
    WriteFile("D/memo.wav", 20000);
    const fs::path pc = m_root / "memo-copy.wav";
    ASSERT_EQ(LinkBeginUpload(pc.string(), "D:\\memo.wav"), LinkStatus::Running);
    // The first chunk's request reads two status blocks and one acknowledgement; the fourth
    // block out is the first of the chunk's data.
    Faults().corruptBlock = 4;
    EXPECT_EQ(UploadSteps(), LinkStatus::ChecksumMismatch);
    EXPECT_FALSE(fs::exists(pc));
}

TEST_F(RecorderFaultTest, APendingCommandTheDeviceRefusesPollsTo5) {
    // A plain file already holds the name, so the folder cannot be made. The command still starts
    // as Running, and the refusal shows only when it is polled.
    WriteFile("C/taken", 10);
    ASSERT_EQ(LinkMakeFolder("C:\\taken"), LinkStatus::Running);
    EXPECT_EQ(PollToEnd(), LinkStatus::BadReply);
}

TEST_F(RecorderFaultTest, APendingCommandTheDeviceCarriesOutPollsTo0) {
    ASSERT_EQ(LinkMakeFolder("C:\\VOICE"), LinkStatus::Running);
    EXPECT_EQ(PollToEnd(), LinkStatus::Ok);
    EXPECT_TRUE(fs::is_directory(m_root / "C" / "VOICE"));
}

TEST_F(RecorderFaultTest, ARecorderThatStopsAnsweringEndsThePollWith3) {
    ASSERT_EQ(LinkMakeFolder("C:\\VOICE"), LinkStatus::Running);
    Faults().stopAnswering = true;
    const std::uint32_t start = m_clock.Now();
    // A single poll is enough: the read inside it waits out its bound and fails. The virtual clock
    // makes the exact comparison of the elapsed time possible.
    EXPECT_EQ(LinkPoll(), LinkStatus::ReadFailed);
    EXPECT_EQ(m_clock.Now() - start, platform::kReadBoundMs) << "the read gave up at its bound";
}

TEST_F(RecorderFaultTest, ARecorderThatStaysBusyEndsTheReadyWaitWith11) {
    Faults().stayBusy = true;
    EXPECT_EQ(LinkHandshake(), LinkStatus::NotReady);
}

TEST_F(RecorderFaultTest, AWrongCheckWordIsRefusedWith5) {
    Faults().wrongCheckWord = true;
    EXPECT_EQ(LinkHandshake(), LinkStatus::BadReply);
}

TEST_F(RecorderFaultTest, ALostContinuationBlockFailsTheDeviceInformationWith5) {
    // Ready status, reply header, then the continuation block that is dropped.
    Faults().dropBlock = 3;
    DeviceInfo info;
    EXPECT_EQ(LinkReadDeviceInfo(info), LinkStatus::BadReply);
}

TEST_F(RecorderFaultTest, ADamagedListingIsRefusedWith5) {
    WriteFile("C/a.wav", 10);
    Faults().corruptBlock = 3;
    ListingBuffer buffer;
    std::uint32_t count = 0;
    // The damage has to surface as a failed read; the count and the buffer are not looked at.
    EXPECT_EQ(LinkReadListing("C:\\", count, buffer), LinkStatus::BadReply);
}

TEST_F(RecorderFaultTest, UnpluggedInTheMiddleOfADownloadTheStepFails) {
    const fs::path pc = WriteFile("big.bin", 200000);
    ASSERT_EQ(LinkBeginDownload(pc.string(), "D:\\big.bin"), LinkStatus::Running);
    // Far less than the 200000 bytes of the file, so the cable is pulled before the download can
    // be complete.
    Faults().unplugAfterBytes = 50000;
    const LinkStatus s = DownloadSteps();
    // Which failure is reported is left open; what counts is that the transfer does not end as Ok
    // and that no file appears under the final name.
    EXPECT_NE(s, LinkStatus::Ok);
    EXPECT_FALSE(fs::exists(m_root / "D" / "big.bin"));
}

}  // namespace
}  // namespace kemo::test
