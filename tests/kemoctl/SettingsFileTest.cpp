// SPDX-License-Identifier: MIT
// A recorder.ini that is no settings file (a pipe, a device, a file far too large) is skipped
// with one line saying so, and left as it is; the recorder runs on its defaults.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "KemoctlHarness.h"
#include "tests/support/RunProcess.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;

struct SettingsCase {
    const char* label;
    void (*make)(const fs::path& file);
    const char* why;
};

std::ostream& operator<<(std::ostream& out, const SettingsCase& c) {
    return out << c.label;
}

class SettingsFileTest : public KemoctlTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFileTest, IsSkippedWithALineAndLeftAsItIs) {
    const fs::path ini = RecorderRoot() / "recorder.ini";
    fs::remove(ini);
    GetParam().make(ini);
    const fs::file_type before = fs::symlink_status(ini).type();

    const kemo::test::ProcessRun run = kemo::test::RunProcess(
        {KEMO_TEST_KEMOCTL, "--emulated", RecorderRoot().string(), "--codepage", "1252", "info"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "KEMO Recorder (1.2-3.4)\n");
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: '" + ini.string() + "': " + GetParam().why + "; skipped"));
    EXPECT_EQ(fs::symlink_status(ini).type(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsFileTest,
    ::testing::Values(
        SettingsCase{"Fifo",
                     [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
                     "not a regular file"},
        SettingsCase{"LinkToDevZero",
                     [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
                     "not a regular file"},
        SettingsCase{"FarTooLarge",
                     [](const fs::path& file) {
                         WriteBytes(file, "[Firmware]\nName=Big\n" + std::string(2 << 20, ';'));
                     },
                     "larger than 1024 KB"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
}  // namespace kemo::kemoctl::test
