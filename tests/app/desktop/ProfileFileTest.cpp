// SPDX-License-Identifier: MIT
// A profile that is no regular file (a pipe, a link to a device) is skipped with a line saying
// so and left as it is: the program starts and works with settings of this session only.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <sys/stat.h>

#include <filesystem>

#include "DesktopHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"

namespace kemo::app::test {
namespace {

TEST_F(DesktopTest, AProfileThatIsAPipeIsSkippedAndLeftAsItIs) {
    const fs::path folder =
        fs::path(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()) /
        "KEMO";
    fs::create_directories(folder);
    const fs::path profile = folder / "JOQ File Manager.conf";
    fs::remove(profile);
    ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);

    ::testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(Start(1033));
    // The choice is taken for this session, as it would be with a profile on disk.
    ASSERT_TRUE(Frame().Router().Execute(cmd::kViewHiddenFiles));
    EXPECT_TRUE(Frame().Router().StateOf(cmd::kViewHiddenFiles).checked);
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find("JOQ File Manager.conf"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_fifo(profile)) << "the pipe is left as it is";
    fs::remove(profile);
}

}  // namespace
}  // namespace kemo::app::test
