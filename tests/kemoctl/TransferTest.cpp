// SPDX-License-Identifier: MIT
// put and get: files cross both ways byte for byte; a failed get never leaves a partial file.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Moves files between the PC folder and the emulated recorder with put and get, then compares
// bytes, messages and the names left in both folders. The failure tests also check how far the
// tool got: by the trace file, which records what was sent, and by an old PC file that must
// survive. Because the recorder's areas are plain folders on disk, tests set up and inspect its
// files directly, without relying on the command in the other direction.
class RoundTripTest : public KemoctlTest, public ::testing::WithParamInterface<std::size_t> {};

// The sizes cover one full chunk (32768), a chunk plus one byte (32769) and 5,000,000 bytes, which
// is 152 full chunks and a last one of 19,264.
TEST_P(RoundTripTest, PutThenGetGivesBackTheSameBytes) {
    const std::string bytes = PatternBytes(GetParam());
    WriteBytes(Pc("in.bin"), bytes);

    const ToolRun put = Emulated({"put", Pc("in.bin").string(), "C:\\DATA.BIN"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(put.err, "");  // no progress bar when stderr is no terminal
    // Looks at the recorder's copy before get runs, so that an error in put cannot be hidden by a
    // matching error in get. Stops here on a mismatch, as the rest would only repeat it.
    ASSERT_EQ(ReadBytes(AreaC() / "DATA.BIN"), bytes);

    const ToolRun get = Emulated({"get", "C:\\DATA.BIN", Pc("out.bin").string()});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, "");
    EXPECT_EQ(get.err, "");
    EXPECT_EQ(ReadBytes(Pc("out.bin")), bytes);
    // The temporary file became out.bin; nothing else was left behind.
    EXPECT_THAT(EntryNames(PcFolder()), ElementsAre("in.bin", "out.bin"));
}

// Around the 32 KiB download chunk, and one large file of many chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTripTest,
                         ::testing::Values(1u, 100u, 32768u, 32769u, 5000000u));

TEST_F(KemoctlTest, PutRefusesAnEmptyFileAndSendsNothing) {
    WriteBytes(Pc("empty.wav"), "");
    const fs::path trace = Pc("trace.txt");

    const ToolRun run =
        Emulated({"--trace", trace.string(), "put", Pc("empty.wav").string(), "C:\\E.WAV"});

    // An empty file is the caller's data failing, not a bad command line, hence 1 and not 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: put: '" + Pc("empty.wav").string() +
                            "': the file is empty; the recorder cannot store an empty file"));
    EXPECT_TRUE(EntryNames(AreaC()).empty());
    EXPECT_EQ(ReadBytes(trace), "") << "not even the handshake may be sent";
}

TEST_F(KemoctlTest, PutOfAFileTheRecordersFreeKilobytesCannotHoldIsRefusedBeforeItIsSent) {
    // 196 bytes free: no whole kilobyte, and a 300-byte file takes one.
    AppendRecorderIni("[Storage]\nSdCardTotalBytes=4096\n");
    // Written straight into the area, so it takes up space without a transfer: 4096 - 3900 leaves
    // the 196 bytes.
    WriteBytes(AreaD() / "full.wav", std::string(3900, 'f'));
    WriteBytes(Pc("small.wav"), std::string(300, 's'));
    const fs::path trace = Pc("trace.txt");

    const ToolRun run =
        Emulated({"--trace", trace.string(), "put", Pc("small.wav").string(), "D:\\small.wav"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: put: 'D:\\small.wav': the file takes 1 KB and the recorder "
                            "has 0 KB free there; nothing was sent"));
    // Only the download request must be absent. Unlike the empty-file test, this one does not
    // demand an empty trace, so other traffic is allowed.
    EXPECT_EQ(ReadBytes(trace).find("> 64 870175cd"), std::string::npos) << "no download request";
    EXPECT_THAT(EntryNames(AreaD()), ElementsAre("full.wav"));
}

TEST_F(KemoctlTest, PutOfAMissingPcFileNamesIt) {
    const ToolRun run = Emulated({"put", Pc("nothing.wav").string(), "C:\\X.WAV"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: put: '" + Pc("nothing.wav").string() + "': no such file"));
    EXPECT_TRUE(EntryNames(AreaC()).empty());
}

// The folder is missing, not just the file, so the message names C:\NOFOLDER and leaves off X.WAV.
TEST_F(KemoctlTest, PutTheRecorderRefusesReportsTheDevicePathAndStatus) {
    WriteBytes(Pc("in.wav"), "data");

    const ToolRun run = Emulated({"put", Pc("in.wav").string(), "C:\\NOFOLDER\\X.WAV"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: put: no such folder on the recorder: C:\\NOFOLDER "
                            "(result 5, status 5)"));
}

TEST_F(KemoctlTest, EmptyDeviceFileComesBackAsAnEmptyPcFile) {
    // Created directly in the area, since put refuses empty files and could not have stored it.
    WriteBytes(AreaC() / "EMPTY.WAV", "");

    const ToolRun run = Emulated({"get", "C:\\EMPTY.WAV", Pc("empty.wav").string()});

    ASSERT_EQ(run.status, 0) << run.err;
    // Must hold before the next line, because file_size throws when the path does not exist.
    ASSERT_TRUE(fs::is_regular_file(Pc("empty.wav")));
    EXPECT_EQ(fs::file_size(Pc("empty.wav")), 0u);
    EXPECT_THAT(EntryNames(PcFolder()), ElementsAre("empty.wav"));
}

TEST_F(KemoctlTest, GetWithReplaceReplacesAnExistingPcFile) {
    WriteBytes(AreaC() / "NEW.WAV", "the recorder's version");
    // Longer than its replacement, 36 bytes against 22, so writing over it without cutting it
    // short would leave a tail behind.
    WriteBytes(Pc("out.wav"), "an older, longer version of the file");

    const ToolRun run = Emulated({"get", "--replace", "C:\\NEW.WAV", Pc("out.wav").string()});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(Pc("out.wav")), "the recorder's version");
    // A leftover temporary file would show up here as a second name.
    EXPECT_THAT(EntryNames(PcFolder()), ElementsAre("out.wav"));
}

// The same failing get, with or without a file already at the target path.
struct FailedGetCase {
    const char* label;
    bool pcFileExists;
};

std::ostream& operator<<(std::ostream& out, const FailedGetCase& c) {
    return out << c.label;
}

class FailedGetTest : public KemoctlTest, public ::testing::WithParamInterface<FailedGetCase> {};

// Both cases expect the same error; they differ in what the PC folder must hold afterwards: the
// untouched old file, or nothing at all.
TEST_P(FailedGetTest, LeavesNoPartialFileAndKeepsTheOldOne) {
    const std::string before = "keep me";
    if (GetParam().pcFileExists) {
        WriteBytes(Pc("out.wav"), before);
    }

    // Told to replace, so that the recorder is asked and its refusal is what fails the get.
    const ToolRun run = Emulated({"get", "--replace", "C:\\MISSING.WAV", Pc("out.wav").string()});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(
        run.ErrLines(),
        ElementsAre("kemoctl: get: no such file on the recorder: C:\\MISSING.WAV (result 5, "
                    "status 5)"));
    if (GetParam().pcFileExists) {
        EXPECT_EQ(ReadBytes(Pc("out.wav")), before);
        EXPECT_THAT(EntryNames(PcFolder()), ElementsAre("out.wav"));
    } else {
        EXPECT_TRUE(EntryNames(PcFolder()).empty());
    }
}

// The labels become part of the test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, FailedGetTest,
                         ::testing::Values(FailedGetCase{"NoPcFile", false},
                                           FailedGetCase{"ExistingPcFile", true}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(KemoctlTest, GetIntoAMissingPcFolderFailsBeforeAskingTheRecorder) {
    // The recorder does have this file, so the failure can come only from the PC side.
    WriteBytes(AreaC() / "A.WAV", "abc");
    const fs::path target = Pc("no-such-folder") / "a.wav";

    const ToolRun run = Emulated({"get", "C:\\A.WAV", target.string()});

    EXPECT_EQ(run.status, 1);
    // Checks that there is exactly one line, then only the start of its text; whatever follows "in
    // its folder" is left open.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr("kemoctl: get: '" + target.string() +
                                   "': cannot create a file in its folder"));
}

// Opening a FIFO for writing normally blocks until someone reads from it. Nobody does here and the
// tool runs inside the test process, so the target's type has to be checked before it is opened.
TEST_F(KemoctlTest, GetIntoAFifoIsRefusedBeforeAnythingIsSent) {
    WriteBytes(AreaC() / "A.WAV", "abc");
    const fs::path fifo = Pc("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path trace = Pc("trace.txt");

    const ToolRun run = Emulated({"--trace", trace.string(), "get", "C:\\A.WAV", fifo.string()});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: get: '" + fifo.string() + "': is not a regular file"));
    EXPECT_EQ(ReadBytes(trace), "") << "not even the handshake may be sent";
    // The path must still be the FIFO itself: a get that renamed its temporary file over it would
    // leave a regular file.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

TEST_F(KemoctlTest, ProgressBarIsDrawnOnATerminalAndEndsItsLine) {
    WriteBytes(Pc("in.bin"), PatternBytes(100000));

    const ToolRun run = Emulated({"put", Pc("in.bin").string(), "C:\\DATA.BIN"},
                                 /*stderrIsTerminal=*/true);

    ASSERT_EQ(run.status, 0) << run.err;
    // Has to stop the test when it fails, since front() and back() are undefined on an empty
    // string.
    ASSERT_FALSE(run.err.empty());
    // The bar starts with a carriage return to redraw its line in place, and the final newline
    // keeps later output from landing on that line.
    EXPECT_EQ(run.err.front(), '\r');
    EXPECT_THAT(run.err, HasSubstr("100% 100000/100000 bytes"));
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace kemo::kemoctl::test
