// SPDX-License-Identifier: MIT
// A wrong command line exits 2 with one line saying why and one saying where to look; --help
// prints the usage and succeeds.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Command lines go to the tool through RunTool, and its exit status, standard output and standard
// error are checked. UsageErrorTest takes the wrong ones from a table of UsageCase rows: the row's
// arguments go in, and its firstLine is what the first error line must start with. The help and
// version tests expect the opposite picture, status 0 with output and an empty error stream. The
// last test uses the KemoctlTest fixture, because it needs a recorder folder to open and a PC
// folder for the trace.
struct UsageCase {
    const char* label;
    std::vector<std::string> arguments;
    const char* firstLine;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its label instead of
// a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const UsageCase& c) {
    return out << c.label;
}

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, ExitsTwoWithTheReasonAndWhereToLook) {
    const ToolRun run = RunTool(GetParam().arguments);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // ElementsAre demands exactly two lines, so an extra message fails too. The first is compared
    // only as a prefix: the 'CD' row passes whatever follows the quoted name, while the second
    // line must match in full.
    EXPECT_THAT(run.ErrLines(),
                ElementsAre(StartsWith(GetParam().firstLine), "Try 'kemoctl --help'"));
}

// The labels become part of the test names, so a new row needs a unique one made of letters and
// digits. Several rows pin down parsing: '--trace=' counts as having no value, '--bogus=1' is
// reported without its '=1', and '-A.WAV' is reported as the option '-A', not as a file name.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrorTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "kemoctl: no command given"},
        UsageCase{"UnknownCommand", {"frobnicate"}, "kemoctl: unknown command 'frobnicate'"},
        UsageCase{"UnknownOption", {"--bogus", "check"}, "kemoctl: unknown option '--bogus'"},
        UsageCase{
            "OptionWithoutValue", {"--emulated"}, "kemoctl: option '--emulated' needs a value"},
        UsageCase{"OptionWithEmptyValue",
                  {"--trace=", "check"},
                  "kemoctl: option '--trace' needs a value"},
        UsageCase{
            "UnknownOptionWithValue", {"--bogus=1", "check"}, "kemoctl: unknown option '--bogus'"},
        UsageCase{"CodePageNotANumber",
                  {"--codepage", "abc", "check"},
                  "kemoctl: unsupported code page 'abc'"},
        UsageCase{"CodePageJoinedNotANumber",
                  {"--codepage=abc", "check"},
                  "kemoctl: unsupported code page 'abc'"},
        UsageCase{"CodePageUnknown",
                  {"--codepage", "99999", "check"},
                  "kemoctl: unsupported code page '99999'"},
        UsageCase{"TooFewArguments", {"put", "a"}, "kemoctl: wrong number of arguments for 'put'"},
        UsageCase{"TooManyArguments",
                  {"check", "extra"},
                  "kemoctl: wrong number of arguments for 'check'"},
        UsageCase{"ShortUnknownOption", {"-x", "check"}, "kemoctl: unknown option '-x'"},
        UsageCase{"DashNameBeforeEndOfOptions", {"rm", "-A.WAV"}, "kemoctl: unknown option '-A'"},
        UsageCase{
            "FlagWithValue", {"--quiet=yes", "check"}, "kemoctl: option '--quiet' takes no value"},
        UsageCase{"JsonForACommandWithoutIt",
                  {"put", "--json", "a", "C:\\A"},
                  "kemoctl: option '--json' does not apply to 'put'"},
        UsageCase{"ReplaceAndSkip",
                  {"put", "--replace", "--skip-existing", "a", "C:\\A"},
                  "kemoctl: options '--replace' and '--skip-existing' exclude each other"},
        UsageCase{"StandardInputAmongSeveral",
                  {"put", "-", "a", "C:\\"},
                  "kemoctl: put: '-' (standard input) goes to one named device file"},
        UsageCase{"BadArea", {"df", "E"}, "kemoctl: df: unknown area 'E' (C or D)"},
        UsageCase{"BadFormatArea", {"format", "CD"}, "kemoctl: format: unknown area 'CD'"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(HelpTest, PrintsUsageWithEveryCommand) {
    const ToolRun run = RunTool({"--help"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, StartsWith("usage: kemoctl "));
    // The newline and two spaces before the name and the space after it tie the match to the start
    // of a usage row. Without the trailing space, 'rm' would be found in the row of 'rmdir'.
    for (const char* command : {"check", "info", "df", "ls", "put", "get", "mkdir", "rmdir", "rm",
                                "mv", "format", "firmware"}) {
        EXPECT_THAT(run.out, HasSubstr("\n  " + std::string(command) + " ")) << command;
    }
}

TEST(VersionTest, PrintsTheVersionAndSucceeds) {
    const ToolRun run = RunTool({"--version"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // MatchesRegex must match the whole line, so a suffix after the third number fails, and
    // ElementsAre allows no second line.
    EXPECT_THAT(run.OutLines(), ElementsAre(MatchesRegex("kemoctl [0-9]+\\.[0-9]+\\.[0-9]+")));
}

// Options joined to their value with '=' work as the two-word form does.
TEST_F(KemoctlTest, JoinedOptionValuesReachTheRecorder) {
    const fs::path trace = Pc("trace.txt");

    const ToolRun run = RunTool({"--emulated=" + RecorderRoot().string(), "--codepage=1252",
                                 "--trace=" + trace.string(), "df", "C"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.out.empty());
    // The trace file shows that two joined values arrived: '--trace' named the file to write, and
    // '--emulated' led to a recorder that opened.
    const std::vector<std::string> lines = SplitLines(ReadBytes(trace));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "open ok");
}

}  // namespace
}  // namespace kemo::kemoctl::test
