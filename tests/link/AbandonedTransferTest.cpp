// SPDX-License-Identifier: MIT
// A transfer that ends early, for a reason of the PC's or because its program went away,
// leaves the recorder idle: the next handshake finds it ready, and no partial file stays on it.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AttachedRecorderFixture.h"
#include "link/DeviceLink.h"
#include "link/LinkFacade.h"
#include "platform/Clock.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "tests/support/TestFiles.h"

namespace kemo::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class AbandonedTransferTest : public AttachedRecorderFixture {
protected:
    void SetUp() override {
        Attach("kemo-link-abandoned", recorder::RecorderConfig{});
        fs::create_directories(m_root / "pc");
    }

    fs::path Pc(const std::string& name) const { return m_root / "pc" / name; }
    fs::path AreaD() const { return m_root / "D"; }
    std::vector<std::string> PartialFiles() const {
        std::vector<std::string> names;
        if (fs::exists(m_root / ".incoming")) {
            names = EntryNames(m_root / ".incoming");
        }
        return names;
    }

    // The recorder takes a new request and a whole small download.
    void ExpectIdleAndWorking() {
        EXPECT_EQ(LinkHandshake(), LinkStatus::Ok);
        WriteBytes(Pc("small.wav"), "small");
        ASSERT_EQ(LinkBeginDownload(Pc("small.wav").string(), "D:\\small.wav"),
                  LinkStatus::Running);
        std::uint32_t sent = 0;
        EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::Ok);
        EXPECT_EQ(ReadBytes(AreaD() / "small.wav"), "small");
    }

    platform::ScopedVirtualClock m_clock;
};

TEST_F(AbandonedTransferTest, APcFileCutShortDuringItsDownloadEndsItOnTheRecorderToo) {
    WriteBytes(Pc("memo.wav"), PatternBytes(200'000));
    ASSERT_EQ(LinkBeginDownload(Pc("memo.wav").string(), "D:\\memo.wav"), LinkStatus::Running);
    std::uint32_t sent = 0;
    ASSERT_EQ(LinkContinueDownload(sent), LinkStatus::Running);
    ASSERT_THAT(PartialFiles(), ::testing::SizeIs(1));
    fs::resize_file(Pc("memo.wav"), 1000);

    EXPECT_EQ(LinkContinueDownload(sent), LinkStatus::FileError);

    EXPECT_EQ(LinkFileProblem(), "the PC file got shorter while it was sent");
    EXPECT_THAT(PartialFiles(), IsEmpty());
    EXPECT_FALSE(fs::exists(AreaD() / "memo.wav"));
    ExpectIdleAndWorking();
}

TEST_F(AbandonedTransferTest, AnUploadThePcCannotStoreEndsItOnTheRecorderToo) {
    WriteBytes(AreaD() / "memo.wav", PatternBytes(300'000));
    // The PC's file system takes no more than 64 KB of any file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ASSERT_EQ(LinkBeginUpload(Pc("memo.wav").string(), "D:\\memo.wav"), LinkStatus::Running);
    LinkStatus status = LinkStatus::Running;
    std::uint32_t received = 0;
    while (status == LinkStatus::Running) {
        status = LinkContinueUpload(received);
    }
    ::setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_EQ(status, LinkStatus::FileError);
    EXPECT_THAT(LinkFileProblem(), HasSubstr("the PC file could not be written: File too large"));
    EXPECT_FALSE(fs::exists(Pc("memo.wav")));
    ExpectIdleAndWorking();
}

TEST_F(AbandonedTransferTest, ATransferLeftByAProgramThatWentAwayIsEndedByTheNextHandshake) {
    WriteBytes(Pc("memo.wav"), PatternBytes(200'000));
    {
        // Another program's link: it ends in the middle without a word to the recorder.
        DeviceLink other;
        ASSERT_EQ(other.BeginDownload(Pc("memo.wav").string(), "D:\\memo.wav"),
                  LinkStatus::Running);
        std::uint32_t sent = 0;
        ASSERT_EQ(other.ContinueDownload(sent), LinkStatus::Running);
    }
    ASSERT_THAT(PartialFiles(), ::testing::SizeIs(1));

    ExpectIdleAndWorking();
    EXPECT_THAT(PartialFiles(), IsEmpty());
    EXPECT_FALSE(fs::exists(AreaD() / "memo.wav"));
}

}  // namespace
}  // namespace kemo::test
