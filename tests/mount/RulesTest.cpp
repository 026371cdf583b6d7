// SPDX-License-Identifier: MIT
// The recorder's rules show as the file system's errors, and nothing is changed behind the
// user's back: no cut name, no half file, no folder emptied by rmdir.
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "MountHarness.h"
#include "platform/RecorderMounts.h"

namespace kemo::mount::test {
namespace {

// Works on a mounted recorder with ordinary tools and checks both ends: what the tool reports, and
// what then lies in the recorder's folder. AreaC reaches that folder directly and MntC goes
// through the mount, so a test can lay files in AreaC, call Mount, act on MntC and compare AreaC
// afterwards. Two tables drive the repeated cases, Refused for calls the mount turns down and
// MountCommandLine for runs of the program that end without a mount. The expected error texts are
// the C library's English ones.
const std::string kLongName(39, 'n');  // one character more than the recorder keeps

// The table is built before a fixture has made its temporary folders, so the command holds
// placeholders that the test replaces. The message need only occur somewhere in the tool's error
// output.
struct RefusedCase {
    const char* what;
    std::vector<std::string> command;  // MNT stands for the mount's C folder
    const char* message;
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring besides the one MountTest has.
class Refused : public MountTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, TheToolSaysWhyAndTheRecorderIsUnchanged) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(100));
    WriteBytes(Pc("in.bin"), PatternBytes(100));
    ASSERT_TRUE(Mount());
    std::vector<std::string> command;
    for (const std::string& word : GetParam().command) {
        std::string expanded = word;
        // MntC() ends in a slash because it joins an empty name, so MNTmemo.wav becomes the
        // mount's C/memo.wav. Pc("") ends in one too, which is why the marker PC/ is replaced
        // together with its slash.
        if (const auto at = expanded.find("MNT"); at != std::string::npos) {
            expanded.replace(at, 3, MntC().string());
        }
        if (const auto at = expanded.find("PC/"); at != std::string::npos) {
            expanded.replace(at, 3, Pc("").string());
        }
        command.push_back(expanded);
    }
    const ProcessRun run = RunTool(command);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Looks past the mount at the recorder's own folder: a shortened name or an empty file left by
    // a refused command would be a second entry.
    EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{"memo.wav"});
    EXPECT_TRUE(HoldsBytes(AreaC() / "memo.wav", PatternBytes(100)));
}

// The first four rows send the same 39-character name by way of different tools, so that creating,
// making a folder and renaming are each seen to refuse it. The first field becomes the test's
// name, so it must be unique among the rows and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, Refused,
    ::testing::Values(
        RefusedCase{"touch", {"touch", "MNT" + kLongName}, "File name too long"},
        RefusedCase{"mkdir", {"mkdir", "MNT" + kLongName}, "File name too long"},
        RefusedCase{"cp", {"cp", "PC/in.bin", "MNT" + kLongName}, "File name too long"},
        RefusedCase{"mv", {"mv", "MNTmemo.wav", "MNT" + kLongName}, "File name too long"},
        // Code page 1252 has no Hangul.
        RefusedCase{"cpKorean",
                    {"cp", "PC/in.bin", "MNT\xED\x95\x9C\xEA\xB8\x80.wav"},
                    "Invalid or incomplete multibyte or wide character"},
        RefusedCase{"cpStar", {"cp", "PC/in.bin", "MNTa*b.wav"}, "Invalid argument"},
        RefusedCase{"mkdirTrailingDot", {"mkdir", "MNTfolder."}, "Invalid argument"},
        RefusedCase{"rmdirFile", {"rmdir", "MNTmemo.wav"}, "Not a directory"},
        RefusedCase{"rmMissing", {"rm", "MNTnone.wav"}, "No such file or directory"},
        RefusedCase{"chmod", {"chmod", "600", "MNTmemo.wav"}, "Operation not permitted"},
        RefusedCase{
            "touchOld", {"touch", "-d", "2001-01-01", "MNTmemo.wav"}, "Operation not permitted"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(MountTest, ANameOf38CharactersIsKeptWhole) {
    // 34 + 4 = 38 characters, one fewer than kLongName, so the two tests meet at the limit.
    const std::string name = std::string(34, 'm') + ".wav";
    WriteBytes(Pc("in.bin"), PatternBytes(10));
    ASSERT_TRUE(Mount());
    const ProcessRun cp = RunTool({"cp", Pc("in.bin").string(), MntC(name).string()});
    ASSERT_EQ(cp.status, 0) << cp.err;
    EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{name});
    // Programs that ask learn the limit.
    EXPECT_EQ(::pathconf(MntC().c_str(), _PC_NAME_MAX), 38);
}

TEST_F(MountTest, FoldersAndFilesMoveAsTheToolsAsk) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(300, 4));
    ASSERT_TRUE(Mount());

    ASSERT_EQ(RunTool({"mkdir", MntC("VOICE").string()}).status, 0);
    EXPECT_TRUE(fs::is_directory(AreaC() / "VOICE"));
    // A rename within the folder is the recorder's own.
    ASSERT_EQ(RunTool({"mv", MntC("memo.wav").string(), MntC("talk.wav").string()}).status, 0);
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"VOICE", "talk.wav"}));
    // Into another folder mv copies and removes.
    const ProcessRun move = RunTool({"mv", MntC("talk.wav").string(), MntC("VOICE").string()});
    ASSERT_EQ(move.status, 0) << move.err;
    // VOICE alone means that mv has removed the original; the bytes are then compared in the new
    // place.
    EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{"VOICE"});
    EXPECT_TRUE(HoldsBytes(AreaC() / "VOICE" / "talk.wav", PatternBytes(300, 4)));

    const ProcessRun full = RunTool({"rmdir", MntC("VOICE").string()});
    EXPECT_NE(full.status, 0);
    EXPECT_NE(full.err.find("Directory not empty"), std::string::npos) << full.err;
    // Behind the refusal the file must still be there: an rmdir that emptied the folder first
    // would lose it.
    EXPECT_TRUE(fs::exists(AreaC() / "VOICE" / "talk.wav"));

    ASSERT_EQ(RunTool({"rm", MntC("VOICE/talk.wav").string()}).status, 0);
    ASSERT_EQ(RunTool({"rmdir", MntC("VOICE").string()}).status, 0);
    EXPECT_TRUE(EntryNames(AreaC()).empty());
}

// The new file is shorter than the old one and has another seed, so a tail of old bytes beyond
// 20,000 would show.
TEST_F(MountTest, ACopyOverAFileReplacesItWhole) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(50'000, 1));
    WriteBytes(Pc("new.wav"), PatternBytes(20'000, 2));
    ASSERT_TRUE(Mount());
    const ProcessRun cp = RunTool({"cp", Pc("new.wav").string(), MntC("memo.wav").string()});
    ASSERT_EQ(cp.status, 0) << cp.err;
    EXPECT_TRUE(HoldsBytes(AreaC() / "memo.wav", PatternBytes(20'000, 2)));
    EXPECT_TRUE(HoldsBytes(MntC("memo.wav"), PatternBytes(20'000, 2)));
}

TEST_F(MountTest, TruncateCutsTheFileOnTheRecorderButNeverEmptiesIt) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(50'000, 3));
    ASSERT_TRUE(Mount());
    const ProcessRun cut = RunTool({"truncate", "-s", "1000", MntC("memo.wav").string()});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_TRUE(HoldsBytes(AreaC() / "memo.wav", PatternBytes(50'000, 3).substr(0, 1000)));

    // Starts from the 1000 bytes the first cut left. They are compared again below, because an
    // error given after the file was touched would not be enough.
    const ProcessRun empty = RunTool({"truncate", "-s", "0", MntC("memo.wav").string()});
    EXPECT_NE(empty.status, 0);
    EXPECT_NE(empty.err.find("Operation not supported"), std::string::npos) << empty.err;
    EXPECT_TRUE(HoldsBytes(AreaC() / "memo.wav", PatternBytes(50'000, 3).substr(0, 1000)));
}

TEST_F(MountTest, DfShowsTheStorageAreasCapacity) {
    AppendRecorderIni("[Storage]\nSystemTotalBytes=1048576\n");
    WriteBytes(AreaC() / "memo.wav", PatternBytes(102'400));
    ASSERT_TRUE(Mount());
    // -B1 asks for bytes. 1048576 - 102400 = 946176 are free, and as the last two figures are
    // wider than their headings df sets one space before them, which the searched text relies on.
    const ProcessRun df = RunTool({"df", "-B1", "--output=size,used,avail", MntC().string()});
    ASSERT_EQ(df.status, 0) << df.err;
    EXPECT_NE(df.out.find("1048576 102400 946176"), std::string::npos) << df.out;
}

TEST_F(MountTest, ACopyBeyondTheFreeSpaceFailsAndLeavesNothing) {
    AppendRecorderIni("[Storage]\nSystemTotalBytes=1048576\n");
    WriteBytes(Pc("big.bin"), PatternBytes(2'000'000));
    ASSERT_TRUE(Mount());
    // 2,000,000 bytes against 1,048,576 in the whole area: the copy cannot fit even into an empty
    // recorder. Neither the recorder's folder nor the listing through the mount may show a partial
    // file afterwards.
    const ProcessRun cp = RunTool({"cp", Pc("big.bin").string(), MntC("big.bin").string()});
    EXPECT_NE(cp.status, 0);
    EXPECT_NE(cp.err.find("No space left on device"), std::string::npos) << cp.err;
    EXPECT_TRUE(EntryNames(AreaC()).empty());
    EXPECT_EQ(RunTool({"ls", MntC().string()}).out, "");
}

TEST_F(MountTest, A257thEntryInAFolderIsRefused) {
    for (int i = 0; i < 256; ++i) {
        WriteBytes(AreaC() / "FULL" / ("f" + std::to_string(i) + ".txt"), "x");
    }
    // One byte, so the refusal comes from the count of entries and not from the space, though both
    // are reported with the same message.
    WriteBytes(Pc("in.bin"), "y");
    ASSERT_TRUE(Mount());
    const ProcessRun cp = RunTool({"cp", Pc("in.bin").string(), MntC("FULL/more.txt").string()});
    EXPECT_NE(cp.status, 0);
    EXPECT_NE(cp.err.find("No space left on device"), std::string::npos) << cp.err;
    const ProcessRun mkdir = RunTool({"mkdir", MntC("FULL/MORE").string()});
    EXPECT_NE(mkdir.err.find("No space left on device"), std::string::npos) << mkdir.err;
    EXPECT_EQ(EntryNames(AreaC() / "FULL").size(), 256u);
}

TEST_F(MountTest, ARecorderThatIsMountedIsInUseForEveryoneElse) {
    ASSERT_TRUE(Mount());
    fs::create_directories(Root() / "mnt2");
    const ProcessRun second = kemo::test::RunProcess(
        {KEMO_MOUNT_BINARY, "--emulated", RecorderRoot().string(), (Root() / "mnt2").string()});
    // mnt2 is free, so the recorder in use is what stops the second run. The whole error text is
    // compared, so an extra line would fail too.
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err,
              "kemo-mount: no recorder attached that can be used: the recorder is in use by "
              "another program\n");
    const ProcessRun kemoctl =
        kemo::test::RunProcess({KEMOCTL_BINARY, "--emulated", RecorderRoot().string(), "check"});
    EXPECT_EQ(kemoctl.status, 1);
    EXPECT_NE(kemoctl.err.find("in use by another program"), std::string::npos) << kemoctl.err;
}

TEST_F(MountTest, TheMountTableSaysWhereTheRecorderIsMounted) {
    const std::string source = platform::RecorderMountSource(RecorderRoot().string());
    EXPECT_EQ(platform::RecorderMountPoint(source), std::nullopt);
    ASSERT_TRUE(Mount());
    EXPECT_EQ(platform::RecorderMountPoint(source), Mnt().string());
    // Another recorder's source does not find this mount. (A plugged-in recorder's source,
    // "kemo", may be mounted by another test at the same time: one of this test's own folders
    // stands for the other recorder.)
    EXPECT_EQ(platform::RecorderMountPoint(
                  platform::RecorderMountSource((RecorderRoot() / "other").string())),
              std::nullopt);
}

TEST_F(MountTest, MountOptionsGoOnToFuse) {
    WriteBytes(Pc("in.bin"), PatternBytes(10));
    // Mount puts these words before the mount point. With ro in force the write is refused as on a
    // read-only disk, which shows that the option got through.
    ASSERT_TRUE(Mount({"-o", "ro"}));
    const ProcessRun cp = RunTool({"cp", Pc("in.bin").string(), MntC("in.bin").string()});
    EXPECT_NE(cp.err.find("Read-only file system"), std::string::npos) << cp.err;
    EXPECT_TRUE(EntryNames(AreaC()).empty());
}

// firstLine is matched in full against the first line, not searched for as the message in
// RefusedCase is. It is read from standard output for status 0 and from the error output
// otherwise.
struct CommandLineCase {
    const char* what;
    std::vector<std::string> arguments;  // MNT stands for the mount point, REC for the recorder
    int status;
    const char* firstLine;
};

class MountCommandLine : public MountTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(MountCommandLine, SaysWhatItDoes) {
    std::vector<std::string> argv = {KEMO_MOUNT_BINARY};
    for (const std::string& word : GetParam().arguments) {
        argv.push_back(word == "MNT"   ? Mnt().string()
                       : word == "REC" ? RecorderRoot().string()
                                       : word);
    }
    const ProcessRun run = kemo::test::RunProcess(argv);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    const std::string text = run.status == 0 ? run.out : run.err;
    EXPECT_EQ(text.substr(0, text.find('\n')), GetParam().firstLine) << text;
    EXPECT_TRUE(EntryNames(Mnt()).empty()) << "nothing was mounted";
}

// Status 2 marks a command line that cannot be used as written, 1 a well-formed one whose folder
// is missing. The missing folders are under /proc, where programs cannot create one, so they are
// sure not to exist.
INSTANTIATE_TEST_SUITE_P(
    Lines, MountCommandLine,
    ::testing::Values(
        CommandLineCase{"help",
                        {"--help"},
                        0,
                        "usage: kemo-mount [--emulated DIR] [--trace FILE] [--codepage N] [-f] "
                        "[-s] [-d]"},
        CommandLineCase{"version", {"--version"}, 0, "kemo-mount " KEMO_VERSION_TEXT},
        CommandLineCase{
            "noMountPoint", {"--emulated", "REC"}, 2, "kemo-mount: no mount point given"},
        CommandLineCase{
            "twoMountPoints", {"MNT", "MNT"}, 2, "kemo-mount: more than one mount point given"},
        CommandLineCase{
            "unknownOption", {"--colour", "MNT"}, 2, "kemo-mount: unknown option '--colour'"},
        CommandLineCase{"badCodePage",
                        {"--codepage", "77", "MNT"},
                        2,
                        "kemo-mount: unsupported code page '77'"},
        CommandLineCase{"missingFolder",
                        {"--emulated", "REC", "/proc/kemo-no-such-folder"},
                        1,
                        "kemo-mount: '/proc/kemo-no-such-folder': no such folder"},
        CommandLineCase{"missingRecorder",
                        {"--emulated", "/proc/kemo-no-recorder", "MNT"},
                        1,
                        "kemo-mount: '/proc/kemo-no-recorder': no such folder"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(MountTest, UnmountingEndsTheProgram) {
    ASSERT_TRUE(Mount());
    // Unmount gives back the child's status: 0 means it ended by itself, since one that had to be
    // killed would give 137.
    EXPECT_EQ(Unmount(), 0) << MountLog();
    EXPECT_TRUE(EntryNames(Mnt()).empty());
}

}  // namespace
}  // namespace kemo::mount::test
