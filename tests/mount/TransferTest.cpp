// SPDX-License-Identifier: MIT
// Files go in and out of the mounted recorder with cp, whole and byte for byte, and ls -l
// shows what the recorder holds.
#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <sstream>

#include "MountHarness.h"

namespace kemo::mount::test {
namespace {

// Runs cp, ls, rsync and plain file reads against the mounted recorder and compares both sides of
// the mount. Pc() names files on the computer, MntC() files seen through the mount, and AreaC()
// the same files in the folder behind it. A test puts its files in place, mounts, acts through the
// mount and then checks the far side. Expected contents come from PatternBytes(), which must give
// the same bytes for the same arguments.
class CopyRoundTrip : public MountTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CopyRoundTrip, CpInAndOutKeepsEveryByte) {
    const std::string bytes = PatternBytes(GetParam());
    WriteBytes(Pc("in.bin"), bytes);
    ASSERT_TRUE(Mount());

    const ProcessRun in = RunTool({"cp", Pc("in.bin").string(), MntC("file.bin").string()});
    ASSERT_EQ(in.status, 0) << in.err;
    // Looks behind the mount as soon as cp has ended, with no wait: the bytes must have reached
    // the recorder's folder by then.
    EXPECT_TRUE(HoldsBytes(AreaC() / "file.bin", bytes));

    const ProcessRun out = RunTool({"cp", MntC("file.bin").string(), Pc("out.bin").string()});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(HoldsBytes(Pc("out.bin"), bytes));

    const ProcessRun ls = RunTool({"ls", "-l", MntC().string()});
    ASSERT_EQ(ls.status, 0) << ls.err;
    // The spaces on both sides keep a size such as 32768 from matching inside a longer number.
    EXPECT_NE(ls.out.find(" " + std::to_string(bytes.size()) + " "), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find(" file.bin\n"), std::string::npos) << ls.out;
}

// One byte, one 32 KB download chunk exactly, one byte past it, and a file of many chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyRoundTrip, ::testing::Values(1, 32768, 32769, 5'000'000));

TEST_F(MountTest, AnEmptyFileComesOutButIsNotTakenIn) {
    WriteBytes(AreaC() / "empty.txt", "");
    WriteBytes(Pc("nothing.txt"), "");
    ASSERT_TRUE(Mount());

    const ProcessRun out = RunTool({"cp", MntC("empty.txt").string(), Pc("out.txt").string()});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(HoldsBytes(Pc("out.txt"), ""));

    // The recorder keeps no empty files: the copy says so and nothing is left.
    const ProcessRun in = RunTool({"cp", Pc("nothing.txt").string(), MntC("nothing.txt").string()});
    EXPECT_NE(in.status, 0);
    // This is the C library's English text for EOPNOTSUPP, so the check depends on cp printing
    // untranslated messages.
    EXPECT_NE(in.err.find("Operation not supported"), std::string::npos) << in.err;
    EXPECT_FALSE(fs::exists(AreaC() / "nothing.txt"));
}

TEST_F(MountTest, ListingShowsTheRecordersSizesAndFolders) {
    WriteBytes(AreaC() / "VOICE" / "memo.wav", PatternBytes(1234));
    WriteBytes(AreaC() / "notes.txt", PatternBytes(10));
    fs::create_directories(AreaC() / "EMPTY");
    ASSERT_TRUE(Mount());

    EXPECT_EQ(EntryNames(Mnt()), (std::vector<std::string>{"C"}));
    // The vectors are compared in order and in full: capitals sort before lower case, and one
    // extra entry fails the test.
    EXPECT_EQ(EntryNames(MntC()), (std::vector<std::string>{"EMPTY", "VOICE", "notes.txt"}));
    EXPECT_EQ(fs::file_size(MntC("VOICE/memo.wav")), 1234u);
    EXPECT_TRUE(fs::is_directory(MntC("EMPTY")));
    // The SD card shows once it is in.
    EXPECT_FALSE(fs::exists(Mnt() / "D"));
}

TEST_F(MountTest, TheSdCardIsThereWhileItIsIn) {
    // Making folder D beside C is what puts the card in; the listing test above has no such folder
    // and expects no D.
    WriteBytes(RecorderRoot() / "D" / "MP3" / "song.mp3", PatternBytes(500));
    ASSERT_TRUE(Mount());
    EXPECT_EQ(EntryNames(Mnt()), (std::vector<std::string>{"C", "D"}));
    EXPECT_TRUE(HoldsBytes(Mnt() / "D" / "MP3" / "song.mp3", PatternBytes(500)));
}

TEST_F(MountTest, TwoReadersOfOneFileGetTheSameBytes) {
    const std::string bytes = PatternBytes(2'000'000, 7);
    WriteBytes(AreaC() / "long.wav", bytes);
    ASSERT_TRUE(Mount());

    const auto readWhole = [this] { return ReadBytes(MntC("long.wav")); };
    // Without std::launch::async both reads could be deferred to get() and run one after the
    // other, never overlapping.
    auto first = std::async(std::launch::async, readWhole);
    auto second = std::async(std::launch::async, readWhole);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two million bytes.
    EXPECT_TRUE(first.get() == bytes);
    EXPECT_TRUE(second.get() == bytes);
}

TEST_F(MountTest, AnUnchangedFileIsFetchedFromTheRecorderOnce) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(100'000));
    ASSERT_TRUE(Mount({"--trace", (Root() / "trace.txt").string()}));
    EXPECT_TRUE(HoldsBytes(MntC("memo.wav"), PatternBytes(100'000)));
    EXPECT_TRUE(HoldsBytes(MntC("memo.wav"), PatternBytes(100'000)));
    // Unmounting comes first because the trace is read as a finished file and the cache folder is
    // expected to be empty only after the mount has ended.
    ASSERT_EQ(Unmount(), 0) << MountLog();

    // Upload requests are class 0x80, code 8: the first byte of the request block.
    std::istringstream trace(ReadBytes(Root() / "trace.txt"));
    int uploads = 0;
    for (std::string line; std::getline(trace, line);) {
        // rfind() from position 0 can match only at the start of the line, so this is a prefix
        // test. The 88 is class 0x80 and code 8 in one byte.
        uploads += line.rfind("> 64 88", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(uploads, 1);
    // Nothing of the mount's private copies outlives it.
    EXPECT_TRUE(EntryNames(CacheHome() / "kemo-mount").empty());
}

TEST_F(MountTest, RsyncOfATreeInAndBackOutComparesEqual) {
    WriteBytes(Pc("tree/a.txt"), PatternBytes(100, 1));
    WriteBytes(Pc("tree/sub/b.wav"), PatternBytes(70'000, 2));
    WriteBytes(Pc("tree/sub/deeper/c.mp3"), PatternBytes(33'000, 3));
    ASSERT_TRUE(Mount());

    // The slash after the source makes rsync copy what is in the folder; without it the files
    // would land in tree/tree. By default rsync writes a temporary file and renames it, so this
    // also needs renaming to work on the mount.
    const ProcessRun in =
        RunTool({"rsync", "-r", Pc("tree").string() + "/", MntC("tree").string() + "/"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_TRUE(HoldsBytes(AreaC() / "tree/sub/deeper/c.mp3", PatternBytes(33'000, 3)));

    const ProcessRun out =
        RunTool({"rsync", "-r", MntC("tree").string() + "/", Pc("back").string() + "/"});
    ASSERT_EQ(out.status, 0) << out.err;
    const ProcessRun diff = RunTool({"diff", "-r", Pc("tree").string(), Pc("back").string()});
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
}

}  // namespace
}  // namespace kemo::mount::test
