// SPDX-License-Identifier: MIT
// One emulated recorder, two programs: while one holds it, the other is told the recorder is
// in use and sends nothing, and the holder's transfer ends with its own bytes.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"
#include "link/DeviceLink.h"
#include "link/LinkFacade.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "recorder/RecorderConfig.h"
#include "tests/support/RunProcess.h"

namespace kemo::kemoctl::test {
namespace {

constexpr char kInUse[] =
    "kemoctl: put: no recorder attached that can be used: the recorder is in use by another "
    "program\n";

class SecondProgramTest : public KemoctlTest {
protected:
    void TearDown() override {
        TheDeviceLink().EndTransfer();
        TheDeviceLink().channel().CloseChannel();
        KemoctlTest::TearDown();
    }

    // Puts second.bin to C:\SAME.BIN with another kemoctl process.
    kemo::test::ProcessRun PutFromAnotherProgram() {
        const fs::path trace = Pc("second-trace.txt");
        return kemo::test::RunProcess({KEMO_TEST_KEMOCTL, "--emulated", RecorderRoot().string(),
                                       "--trace", trace.string(), "put", Pc("second.bin").string(),
                                       "C:\\SAME.BIN"});
    }
};

TEST_F(SecondProgramTest, APutBesideADownloadInProgressIsRefusedAndTheFirstFileIsIntact) {
    const std::string first = PatternBytes(200'000, 3);
    WriteBytes(Pc("first.bin"), first);
    WriteBytes(Pc("second.bin"), PatternBytes(150'000, 4));
    recorder::AttachedRecorder held(recorder::LoadRecorderConfig(RecorderRoot(), 1252));
    ASSERT_EQ(LinkBeginDownload(Pc("first.bin").string(), "C:\\SAME.BIN"), LinkStatus::Running);
    std::uint32_t sent = 0;
    ASSERT_EQ(LinkContinueDownload(sent), LinkStatus::Running);

    const kemo::test::ProcessRun second = PutFromAnotherProgram();
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, kInUse);
    // Its handshake found no recorder to open and put no byte on any wire.
    EXPECT_EQ(ReadBytes(Pc("second-trace.txt")), "open fail\n> 0\n");

    LinkStatus status = LinkStatus::Running;
    while (status == LinkStatus::Running) {
        status = LinkContinueDownload(sent);
    }
    EXPECT_EQ(status, LinkStatus::Ok);
    EXPECT_EQ(ReadBytes(AreaC() / "SAME.BIN"), first);
}

TEST_F(SecondProgramTest, OnceTheHolderIsGoneTheOtherProgramWorks) {
    WriteBytes(Pc("second.bin"), PatternBytes(1'000, 4));
    { recorder::AttachedRecorder held(recorder::LoadRecorderConfig(RecorderRoot(), 1252)); }
    const kemo::test::ProcessRun second = PutFromAnotherProgram();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadBytes(AreaC() / "SAME.BIN"), PatternBytes(1'000, 4));
}

}  // namespace
}  // namespace kemo::kemoctl::test
