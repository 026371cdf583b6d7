// SPDX-License-Identifier: MIT
// The file system's calls in-process, against an emulated recorder whose faults the test
// arms: a damaged transfer and a pulled cable as the kernel's callers would see them.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/DeviceText.h"
#include "link/LinkFacade.h"
#include "recorder/EmulatedRecorderInterface.h"
#include "tests/support/TestFiles.h"
#include "tools/kemo-mount/LocalCopies.h"
#include "tools/kemo-mount/MountFileSystem.h"
#include "tools/kemo-mount/RecorderSession.h"

namespace kemo::mount::test {
namespace {

namespace fs = std::filesystem;

using kemo::test::PatternBytes;
using kemo::test::WriteBytes;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("kemo-mount-calls-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "recorder" / "C");
        fs::create_directories(m_root / "cache");
        ::setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
        SetWireCodePage(1252);
        Plug();
        ASSERT_EQ(m_session.Greet(), LinkStatus::Ok);
        std::string reason;
        ASSERT_TRUE(m_copies.Create(reason)) << reason;
    }
    void TearDown() override {
        m_fileSystem.reset();
        m_recorder.reset();
        fs::remove_all(m_root);
    }

    void Plug() {
        recorder::RecorderConfig config;
        config.root = m_root / "recorder";
        config.pendingBusyMs = 5;
        m_recorder.emplace(config);
    }
    fs::path AreaC() const { return m_root / "recorder" / "C"; }
    recorder::FaultPlan& Faults() { return m_recorder->Recorder().Faults(); }
    MountFileSystem& FileSystem() { return *m_fileSystem; }

    // The whole file through open and read, or the errno of the first call that failed.
    int ReadWhole(const char* path, std::string& bytes) {
        std::uint64_t handle = 0;
        if (const int opened = FileSystem().Open(path, O_RDONLY, handle); opened != 0) {
            return opened;
        }
        bytes.clear();
        char buffer[65536];
        for (std::int64_t at = 0;;) {
            const int n = FileSystem().Read(handle, buffer, sizeof buffer, at);
            if (n <= 0) {
                FileSystem().Release(handle);
                return n;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }

    fs::path m_root;
    std::optional<recorder::AttachedRecorder> m_recorder;
    RecorderSession m_session;
    LocalCopies m_copies;
    // Every listing is old at once: only a transfer in progress lets one answer.
    std::unique_ptr<MountFileSystem> m_fileSystem =
        std::make_unique<MountFileSystem>(m_session, m_copies, std::chrono::milliseconds(0));
};

TEST_F(FileSystemTest, ADamagedUploadIsAnInputOutputErrorAndNeverWrongBytes) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(40'000));
    struct stat attributes {};
    ASSERT_EQ(FileSystem().GetAttributes("/C/memo.wav", attributes, 0), 0);
    // The upload's start reads a status block and its reply, the first chunk's request two
    // status blocks and an acknowledgement: the sixth block out is the first of the data.
    Faults().corruptBlock = 6;
    std::uint64_t handle = 0;
    EXPECT_EQ(FileSystem().Open("/C/memo.wav", O_RDONLY, handle), -EIO);

    // Nothing of the damaged copy is kept: the next open fetches the file anew.
    std::string bytes;
    EXPECT_EQ(ReadWhole("/C/memo.wav", bytes), 0);
    EXPECT_TRUE(bytes == PatternBytes(40'000));
}

TEST_F(FileSystemTest, APulledCableFailsEveryCallAndTheRecorderIsServedOncePluggedBack) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(1000));
    m_recorder->Detach();

    struct stat attributes {};
    EXPECT_EQ(FileSystem().GetAttributes("/C/memo.wav", attributes, 0), -EIO);
    EXPECT_EQ(FileSystem().ReadDirectory("/C", [](const std::string&, const struct stat&) {}),
              -EIO);
    EXPECT_EQ(FileSystem().MakeDirectory("/C/VOICE"), -EIO);
    struct statvfs capacity {};
    EXPECT_EQ(FileSystem().StatFileSystem("/C", capacity), -EIO);

    m_recorder.reset();
    Plug();
    std::string bytes;
    EXPECT_EQ(ReadWhole("/C/memo.wav", bytes), 0);
    EXPECT_TRUE(bytes == PatternBytes(1000));
}

TEST_F(FileSystemTest, ACableLostWhileAFileIsSentFailsItsCloseAndLeavesNothing) {
    std::uint64_t handle = 0;
    ASSERT_EQ(FileSystem().Create("/C/long.wav", O_WRONLY | O_CREAT, handle), 0);
    const std::string bytes = PatternBytes(1'000'000);
    ASSERT_EQ(FileSystem().Write(handle, bytes.data(), bytes.size(), 0),
              static_cast<int>(bytes.size()));
    Faults().unplugAfterBytes = 300'000;
    EXPECT_EQ(FileSystem().Flush(handle), -EIO);
    FileSystem().Release(handle);
    EXPECT_FALSE(fs::exists(AreaC() / "long.wav"));
}

TEST_F(FileSystemTest, AttributesAndListingsDoNotWaitBehindATransfer) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(1000));
    struct stat attributes {};
    ASSERT_EQ(FileSystem().GetAttributes("/C/memo.wav", attributes, 0), 0);
    std::uint64_t handle = 0;
    ASSERT_EQ(FileSystem().Create("/C/long.wav", O_WRONLY | O_CREAT, handle), 0);
    const std::string bytes = PatternBytes(100'000);
    ASSERT_EQ(FileSystem().Write(handle, bytes.data(), bytes.size(), 0),
              static_cast<int>(bytes.size()));
    // The recorder takes nothing: the transfer holds the link until it gives up.
    Faults().stopTakingData = true;
    std::thread sender([&] { EXPECT_EQ(FileSystem().Flush(handle), -EIO); });
    while (!m_session.Busy()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(FileSystem().GetAttributes("/C/memo.wav", attributes, 0), 0);
    EXPECT_EQ(attributes.st_size, 1000);
    std::vector<std::string> names;
    EXPECT_EQ(FileSystem().ReadDirectory("/C", [&](const std::string& name,
                                                   const struct stat&) { names.push_back(name); }),
              0);
    EXPECT_TRUE(m_session.Busy()) << "the answers waited for the transfer";
    sender.join();
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "memo.wav", "long.wav"}));
    FileSystem().Release(handle);
}

}  // namespace
}  // namespace kemo::mount::test
