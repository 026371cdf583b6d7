// SPDX-License-Identifier: MIT
// get onto a PC file system without room for the new file: the old file stays as it was under
// every name it has, whatever kind of name the command was given.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"
#include "tests/support/RunProcess.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::size_t kOldSize = 300'000;
constexpr std::size_t kNewSize = 600'000;

struct FullDiskCase {
    const char* label;
    // Shell lines that make the names in the small file system from OLD, the old bytes.
    const char* setup;
    const char* target;
    const char* room;  // the file system's size
    bool fits;         // whether the new file can take the old one's place
};

std::ostream& operator<<(std::ostream& out, const FullDiskCase& c) {
    return out << c.label;
}

class FullPcDiskTest : public KemoctlTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    // Runs script as root of its own user and mount namespace, where it may mount a small
    // file system; false where this machine allows no such namespace.
    static bool NamespacesWork() {
        return kemo::test::RunProcess({"/usr/bin/unshare", "-rm", "/bin/true"}).status == 0;
    }
};

TEST_P(FullPcDiskTest, AFailedGetLeavesTheOldFileUnderEveryName) {
    if (!NamespacesWork()) {
        GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    }
    const FullDiskCase& c = GetParam();
    const std::string before = PatternBytes(kOldSize, 5);
    const std::string after = PatternBytes(kNewSize, 6);
    WriteBytes(Pc("old.bin"), before);
    WriteBytes(AreaD() / "NEW.WAV", after);
    const fs::path small = Pc("small");
    const fs::path seen = Pc("seen");
    fs::create_directories(small);
    fs::create_directories(seen);
    // The small file system lives only as long as the shell: what is on it afterwards is
    // copied out, links followed, with the list of its names.
    const std::string script =
        std::string("set -e\nmount -t tmpfs -o size=") + c.room +
        " kemo-small \"$SMALL\"\ncd \"$SMALL\"\n" + c.setup +
        "\nset +e\n\"$KEMOCTL\" --emulated \"$RECORDER\" get --replace 'D:\\NEW.WAV' " + c.target +
        "\necho $? >\"$SEEN/status\"\nls -A >\"$SEEN/names\"\n"
        "for f in *; do cp -L \"$f\" \"$SEEN/$f\"; done\n";
    ::setenv("SMALL", small.c_str(), 1);
    ::setenv("SEEN", seen.c_str(), 1);
    ::setenv("OLD", Pc("old.bin").c_str(), 1);
    ::setenv("RECORDER", RecorderRoot().c_str(), 1);
    ::setenv("KEMOCTL", KEMO_TEST_KEMOCTL, 1);

    const kemo::test::ProcessRun run =
        kemo::test::RunProcess({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script});

    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> names = SplitLines(ReadBytes(seen / "names"));
    if (c.fits) {
        EXPECT_EQ(ReadBytes(seen / "status"), "0\n") << run.err;
        EXPECT_TRUE(kemo::test::HoldsBytes(seen / c.target, after));
        return;
    }
    EXPECT_EQ(ReadBytes(seen / "status"), "1\n");
    EXPECT_THAT(run.ErrLines(), ElementsAre(StartsWith("kemoctl: get: 'D:\\NEW.WAV': ")));
    EXPECT_THAT(run.err, HasSubstr("No space left on device"));
    for (const std::string& name : names) {
        EXPECT_TRUE(kemo::test::HoldsBytes(seen / name, before)) << name;
    }
}

// Sizes: the old file takes 74 pages, the new one 147. 700k has no room for the new file at
// all; 1000k has room for it beside the old one, but not for a second copy of it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FullPcDiskTest,
    ::testing::Values(
        FullDiskCase{"PlainFile", "cp \"$OLD\" h1.wav", "h1.wav", "700k", false},
        FullDiskCase{"HardLinked", "cp \"$OLD\" h1.wav\nln h1.wav h2.wav", "h1.wav", "700k", false},
        FullDiskCase{"HardLinkedWithRoomForOneCopy", "cp \"$OLD\" h1.wav\nln h1.wav h2.wav",
                     "h1.wav", "1000k", false},
        FullDiskCase{"SymlinkToHardLinked",
                     "cp \"$OLD\" h1.wav\nln h1.wav h2.wav\nln -s h1.wav link.wav", "link.wav",
                     "1000k", false},
        FullDiskCase{"PlainFileWithRoomForOneCopy", "cp \"$OLD\" h1.wav", "h1.wav", "1000k", true}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// The emulated recorder's settings on a file system with no room left: the code page line
// it adds never costs the settings that are there.
TEST_F(FullPcDiskTest, RecorderSettingsOnAFullDiskStayWhole) {
    if (!NamespacesWork()) {
        GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    }
    // One page of settings, its last line the one a cut would lose.
    std::string settings = "; " + std::string(4000, '-') + "\n[Timing]\n";
    settings += std::string(4096 - settings.size() - 25, ';') + "\nDrainBytesPerMs=1048576\n";
    ASSERT_EQ(settings.size(), 4096u);
    WriteBytes(Pc("settings.ini"), settings);
    const fs::path small = Pc("small");
    const fs::path seen = Pc("seen");
    fs::create_directories(small);
    fs::create_directories(seen);
    const std::string script =
        "set -e\nmount -t tmpfs -o size=4k kemo-small \"$SMALL\"\nmkdir \"$SMALL/C\"\n"
        "cp \"$SEEN/../settings.ini\" \"$SMALL/recorder.ini\"\nset +e\n"
        "\"$KEMOCTL\" --emulated \"$SMALL\" --codepage 1252 check\necho $? >\"$SEEN/status\"\n"
        "cp \"$SMALL/recorder.ini\" \"$SEEN/recorder.ini\"\nls -A \"$SMALL\" >\"$SEEN/names\"\n";
    ::setenv("SMALL", small.c_str(), 1);
    ::setenv("SEEN", seen.c_str(), 1);
    ::setenv("KEMOCTL", KEMO_TEST_KEMOCTL, 1);

    const kemo::test::ProcessRun run =
        kemo::test::RunProcess({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(seen / "status"), "0\n");
    EXPECT_EQ(run.out, "recorder attached\n");
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: the code page could not be written into " + small.string() +
                            "/recorder.ini: No space left on device"));
    EXPECT_TRUE(kemo::test::HoldsBytes(seen / "recorder.ini", settings));
    EXPECT_EQ(ReadBytes(seen / "names"), "C\nrecorder.ini\n") << "no temporary file is left";
}

}  // namespace
}  // namespace kemo::kemoctl::test
