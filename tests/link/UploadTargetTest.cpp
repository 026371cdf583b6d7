// SPDX-License-Identifier: MIT
// The upload's PC file when the upload does not finish: nothing of it stays behind, even when
// the program is killed in the middle.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/LinkFacade.h"
#include "link/TemporarySibling.h"
#include "platform/Clock.h"
#include "recorder/EmulatedRecorderInterface.h"

namespace kemo::test {
namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so callers compare the whole list only where a single name is
// expected.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A folder shared by the test and the child process it kills, which runs this test again.
fs::path SharedFolder(const char* variable, const char* name) {
    // The first caller finds no variable and names the folder after its own process id. The child
    // inherits the environment, so it skips this branch and gets the parent's folder; without the
    // variable it would build a name from its own id and work in a different folder.
    if (std::getenv(variable) == nullptr) {
        const fs::path folder =
            fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        ::setenv(variable, folder.c_str(), 1);
    }
    return std::getenv(variable);
}

// An ordinary exit with this code is not a death by SIGKILL, so EXPECT_EXIT fails when the child
// could not reach the state it was meant to die in.
constexpr int kNotStarted = 3;

// Killed after the first chunk of an upload has been written.
[[noreturn]] void UploadThenDie(const fs::path& root) {
    platform::ScopedVirtualClock clock;
    recorder::RecorderConfig config;
    config.root = root;
    recorder::AttachedRecorder attached(config);
    std::uint32_t received = 0;
    // Both calls must report Running: the upload has begun, and one chunk later it is still
    // unfinished.
    if (LinkBeginUpload((root / "pc" / "memo.wav").string(), "D:\\memo.wav") !=
            LinkStatus::Running ||
        LinkContinueUpload(received) != LinkStatus::Running) {
        std::_Exit(kNotStarted);
    }
    // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to tidy up the
    // folder.
    std::raise(SIGKILL);
    std::_Exit(kNotStarted);
}

// Killed while a hidden file holds part of an upload.
[[noreturn]] void WriteHiddenThenDie(const fs::path& folder) {
    std::string reason;
    // The object has to stay alive until the kill, because leaving its scope would remove the
    // hidden file. Kind::Named gives the file an entry in the folder, which the parent then looks
    // for.
    auto partial =
        TemporarySibling::Create(folder / "memo.wav", reason, TemporarySibling::Kind::Named);
    const std::uint8_t data[4] = {1, 2, 3, 4};
    if (!partial || !partial->Write(data, sizeof data)) {
        std::_Exit(kNotStarted);
    }
    std::raise(SIGKILL);
    std::_Exit(kNotStarted);
}

TEST(InterruptedUpload, AnUploadKilledInTheMiddleLeavesNothingInTheFolder) {
    // In this style the child starts the program afresh and runs the test from its top to
    // EXPECT_EXIT. The setup lines therefore run twice on the same folder and must be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = SharedFolder("KEMO_TEST_KILLED_UPLOAD", "kemo-killed-upload");
    fs::create_directories(root / "C");
    fs::create_directories(root / "D");
    fs::create_directories(root / "pc");
    // The recording has to be long enough that the upload is still Running after one
    // LinkContinueUpload; otherwise the child exits with kNotStarted.
    std::ofstream(root / "D" / "memo.wav", std::ios::binary) << std::string(100000, 'm');
    std::ofstream(root / "pc" / "memo.wav", std::ios::binary) << "older";

    EXPECT_EXIT(UploadThenDie(root), ::testing::KilledBySignal(SIGKILL), "");

    // One name means that no partial file was left beside the target. The content check after it
    // shows that the target itself was not opened for writing or cut short.
    EXPECT_EQ(Names(root / "pc"), std::vector<std::string>{"memo.wav"});
    std::ifstream in(root / "pc" / "memo.wav", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
    fs::remove_all(root);
}

TEST(InterruptedUpload, AHiddenFileOfAKilledUploadIsRemovedByTheNextOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path folder = SharedFolder("KEMO_TEST_KILLED_NAMED", "kemo-killed-named");
    fs::create_directories(folder);

    EXPECT_EXIT(WriteHiddenThenDie(folder), ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(Names(folder).size(), 1u) << "the killed upload's hidden file";
    // The name has to be recognisable as one of TemporarySibling's own, so that a later upload can
    // tell a leftover from a user's file.
    EXPECT_TRUE(TemporarySibling::IsOwnName(Names(folder)[0]));

    std::string reason;
    // The new target has a different name from the killed upload's memo.wav, so the clean-up
    // covers the folder and not just leftovers of the same target.
    auto next = TemporarySibling::Create(folder / "other.wav", reason);
    ASSERT_TRUE(next) << reason;
    const std::uint8_t data[2] = {'o', 'k'};
    ASSERT_TRUE(next->Write(data, sizeof data));
    ASSERT_TRUE(next->ReplaceTarget(reason)) << reason;
    EXPECT_EQ(Names(folder), std::vector<std::string>{"other.wav"});
    fs::remove_all(folder);
}

TEST(InterruptedUpload, AHiddenFileTakesTheTargetsPlaceOrGoesAway) {
    const fs::path folder =
        fs::temp_directory_path() / ("kemo-named-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string reason;
    {
        auto dropped =
            TemporarySibling::Create(folder / "a.wav", reason, TemporarySibling::Kind::Named);
        ASSERT_TRUE(dropped) << reason;
        // The hidden file is visible here only because the object still lives; the end of this
        // block destroys it without ReplaceTarget.
        EXPECT_EQ(Names(folder).size(), 1u);
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "an unfinished file goes with its upload";

    auto kept = TemporarySibling::Create(folder / "a.wav", reason, TemporarySibling::Kind::Named);
    ASSERT_TRUE(kept) << reason;
    const std::uint8_t data[3] = {'n', 'e', 'w'};
    ASSERT_TRUE(kept->Write(data, sizeof data));
    ASSERT_TRUE(kept->ReplaceTarget(reason)) << reason;
    // The object is still in scope, so the hidden name has gone through ReplaceTarget and not
    // through its destructor.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"a.wav"});
    std::ifstream in(folder / "a.wav", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kemo::test
