// SPDX-License-Identifier: MIT
// The conventions scripts rely on, through the real program: "--" ends the options, "-" is
// standard input or output, -V, COMMAND --help, -q, and refusals said in words.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"
#include "tools/kemoctl/CommandLine.h"
#include "tools/kemoctl/CommandTable.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the command-line behaviour that scripts depend on: exit status, exact text on each
// stream, and what was left on the recorder. Most tests start the program as a child process, so
// that arguments, pipes and exit codes take the real route. The loop over every command's help and
// the quiet test run in-process instead, the latter because it has to claim that stderr is a
// terminal. Status 2 stands for a command line that was refused, and 1 for a command that failed.
TEST_F(KemoctlTest, EndOfOptionsLetsANameBeginWithADash) {
    WriteBytes(AreaC() / "A.WAV", "content");

    const ToolRun refused = Program({"mv", "C:\\A.WAV", "-B.WAV"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.ErrLines(),
                ElementsAre("kemoctl: unknown option '-B'", "Try 'kemoctl --help'"));
    // The refusal came before any rename, so the file is still there for the second attempt.
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("A.WAV"));

    // The same words again, with only "--" added.
    const ToolRun run = Program({"mv", "--", "C:\\A.WAV", "-B.WAV"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("-B.WAV"));
    EXPECT_EQ(ReadBytes(AreaC() / "-B.WAV"), "content");
}

// NUL, CR, LF and every other byte value cross the pipes unchanged.
TEST_F(KemoctlTest, DashIsStandardInputForPutAndStandardOutputForGet) {
    // The explicit length 4 is needed: without it the literal would end at its leading NUL and add
    // nothing. The whole input is 100,007 bytes.
    const std::string bytes = PatternBytes(100'003, 5) + std::string("\0\r\n\x1a", 4);

    const ToolRun put = Program({"put", "-", "C:\\IN.BIN"}, bytes);
    ASSERT_EQ(put.status, 0) << put.err;
    // Joining the two streams checks in one step that both are empty.
    EXPECT_EQ(put.out + put.err, "");
    EXPECT_EQ(ReadBytes(AreaC() / "IN.BIN"), bytes);

    const ToolRun get = Program({"get", "C:\\IN.BIN", "-"});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.err, "");
    // Compared as a bool so that a mismatch prints this short message and not both 100 KB strings.
    EXPECT_TRUE(get.out == bytes) << "standard output differs from the recorder's file";
    EXPECT_THAT(EntryNames(PcFolder()), ::testing::IsEmpty()) << "get wrote a file named '-'";
}

TEST_F(KemoctlTest, AFailedGetToStandardOutputWritesNothingThere) {
    const ToolRun run = Program({"get", "C:\\NONE.WAV", "-"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: get: no such file on the recorder: "
                                            "C:\\NONE.WAV (result 5, status 5)"));
}

TEST_F(KemoctlTest, AnEmptyStandardInputIsRefusedAndNothingIsStored) {
    // No input is passed, so the child's standard input is empty from the start.
    const ToolRun run = Program({"put", "-", "C:\\IN.BIN"});

    EXPECT_EQ(run.status, 1);
    // The message says 'standard input' where it would otherwise name the PC file.
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: put: 'standard input': the file is empty; the recorder "
                            "cannot store an empty file"));
    EXPECT_THAT(EntryNames(AreaC()), ::testing::IsEmpty());
}

// Runs without --emulated and without the fixture, as printing the version needs no recorder.
TEST(VersionTest, ShortAndLongFormsPrintTheSame) {
    const ToolRun shortForm = RunProgram({"-V"});
    const ToolRun longForm = RunProgram({"--version"});

    EXPECT_EQ(shortForm.status, 0);
    EXPECT_EQ(shortForm.err, "");
    EXPECT_THAT(shortForm.out, StartsWith("kemoctl "));
    EXPECT_EQ(shortForm.out, longForm.out);
}

// Whatever else the line holds, nothing reaches the recorder: not even the trace is opened.
TEST_F(KemoctlTest, CommandHelpPrintsThatCommandsUsageAndSendsNothing) {
    // The trace file doubles as the evidence: its absence afterwards shows that help was answered
    // before the option took effect.
    const fs::path trace = Pc("trace.txt");

    const ToolRun run = Program({"--trace", trace.string(), "ls", "--help"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, StartsWith("usage: kemoctl [options] ls FOLDER\n"));
    EXPECT_FALSE(fs::exists(trace));
}

// Walks the command table itself, so a command added there is covered without a change here.
TEST(CommandHelpTest, EveryCommandHasItsOwnUsage) {
    for (const CommandEntry& command : AllCommands()) {
        const std::string name(command.name);
        for (const char* help : {"--help", "-h"}) {
            // The surplus words would not fit every command; help has to win over any check of the
            // arguments.
            const ToolRun run = RunTool({name, help, "extra", "words"});
            EXPECT_EQ(run.status, 0) << name;
            EXPECT_EQ(run.out, CommandUsageText(command)) << name;
            EXPECT_THAT(run.out, StartsWith("usage: " + CommandUsageLine(command) + "\n"));
            EXPECT_THAT(run.out, HasSubstr(std::string(command.summary))) << name;
        }
    }
}

TEST_F(KemoctlTest, QuietDrawsNoProgressEvenOnATerminal) {
    WriteBytes(Pc("in.bin"), PatternBytes(100'000));

    // Without -q the same kind of put on a terminal draws a progress bar, so the empty output here
    // is due to the option.
    const ToolRun run = Emulated({"-q", "put", Pc("in.bin").string(), "C:\\DATA.BIN"},
                                 /*stderrIsTerminal=*/true);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadBytes(AreaC() / "DATA.BIN"), PatternBytes(100'000));
}

// A command expected to fail and the one stderr line it must print. An argument equal to "PCFILE"
// stands for a path that is known only once the test runs.
struct RefusalCase {
    const char* label;
    std::vector<std::string> arguments;
    const char* line;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << c.label;
}

class RefusalInWordsTest : public KemoctlTest, public ::testing::WithParamInterface<RefusalCase> {};

// C:\FULL holds its 256 entries; C:\VOICE holds one file.
TEST_P(RefusalInWordsTest, NamesTheCauseAndKeepsTheNumbers) {
    fs::create_directory(AreaC() / "FULL");
    for (int i = 0; i < 256; ++i) {
        // F0.WAV to F255.WAV make 256 entries, so NEW.WAV would be the 257th.
        WriteBytes(AreaC() / "FULL" / ("F" + std::to_string(i) + ".WAV"), "x");
    }
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "VOICE" / "A.WAV", "a");
    WriteBytes(Pc("in.wav"), "audio");
    // A copy, because the parameter is const and shared. The parameters are created before any
    // test has its temporary folder, so the PC path is filled in here.
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        argument = argument == "PCFILE" ? Pc("in.wav").string() : argument;
    }

    const ToolRun run = Program(arguments);

    EXPECT_EQ(run.status, 1);
    // Matches the entire output: a second line, such as a usage hint, would fail the test.
    EXPECT_THAT(run.ErrLines(), ElementsAre(GetParam().line));
}

// Each line keeps the result and status numbers after the words. Listing a file gives the same "no
// such folder" as a missing folder.
INSTANTIATE_TEST_SUITE_P(
    Results, RefusalInWordsTest,
    ::testing::Values(
        RefusalCase{"MissingEntry",
                    {"mv", "C:\\NONE.WAV", "NEW.WAV"},
                    "kemoctl: mv: no such file or folder on the recorder: C:\\NONE.WAV (result 5, "
                    "status 5)"},
        RefusalCase{"FullFolder",
                    {"put", "PCFILE", "C:\\FULL\\NEW.WAV"},
                    "kemoctl: put: the folder on the recorder holds its 256 entries already: "
                    "C:\\FULL\\NEW.WAV (result 7, status 5)"},
        RefusalCase{"ListingOfAFile",
                    {"ls", "C:\\VOICE\\A.WAV"},
                    "kemoctl: ls: no such folder on the recorder: C:\\VOICE\\A.WAV (result 5, "
                    "status 5)"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
}  // namespace kemo::kemoctl::test
