// SPDX-License-Identifier: MIT
// Without --emulated and without a real recorder, every command says no recorder is attached.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;

// Runs kemoctl's commands with no recorder to reach and expects them to fail alike: status 1,
// nothing on stdout and one stderr line naming the command. Each table row holds a command and its
// arguments; the parameterized test turns the PC-side ones into real paths, runs the tool and
// compares the output. The last test takes another route: it names an emulated recorder folder
// that is absent, which must fail without creating it.
struct NoRecorderCase {
    const char* command;
    std::vector<std::string> arguments;  // "PC/" names a file in the PC folder
};

// GoogleTest prints a failing parameter through this operator; without it a struct is shown as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const NoRecorderCase& c) {
    return out << c.command;
}

class NoRecorderTest : public KemoctlTest, public ::testing::WithParamInterface<NoRecorderCase> {};

TEST_P(NoRecorderTest, FailsSayingNoRecorderIsAttached) {
    // put and firmware read this file, so a missing input cannot be the reason they fail.
    WriteBytes(Pc("in.wav"), "some audio");
    std::vector<std::string> arguments = {"--codepage", "1252", GetParam().command};
    for (const std::string& argument : GetParam().arguments) {
        // rfind with position 0 can match only at the start, so this is a prefix test: "PC/in.wav"
        // becomes Pc("in.wav"), while "C:\\IN.WAV" passes through unchanged.
        arguments.push_back(argument.rfind("PC/", 0) == 0 ? Pc(argument.substr(3)).string()
                                                          : argument);
    }

    const ToolRun run = RunTool(arguments);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.ErrLines(), ElementsAre(std::string("kemoctl: ") + GetParam().command +
                                            ": no recorder attached"));
    // The list is exact, so an out.wav from get fails the check, and so does a temporary under
    // another name.
    EXPECT_THAT(EntryNames(PcFolder()), ElementsAre("in.wav")) << "get left a file behind";
}

INSTANTIATE_TEST_SUITE_P(Commands, NoRecorderTest,
                         ::testing::Values(NoRecorderCase{"check", {}}, NoRecorderCase{"info", {}},
                                           NoRecorderCase{"df", {"C"}},
                                           NoRecorderCase{"ls", {"C:\\"}},
                                           NoRecorderCase{"put", {"PC/in.wav", "C:\\IN.WAV"}},
                                           NoRecorderCase{"get", {"C:\\IN.WAV", "PC/out.wav"}},
                                           NoRecorderCase{"mkdir", {"C:\\VOICE"}},
                                           NoRecorderCase{"rmdir", {"C:\\VOICE"}},
                                           NoRecorderCase{"rm", {"C:\\A.WAV"}},
                                           NoRecorderCase{"mv", {"C:\\A.WAV", "B.WAV"}},
                                           NoRecorderCase{"format", {"C", "LABEL"}},
                                           NoRecorderCase{"firmware", {"PC/in.wav"}}),
                         [](const auto& testCase) { return std::string(testCase.param.command); });

TEST_F(KemoctlTest, AnEmulatedRecorderFolderThatDoesNotExistIsRefusedNotMade) {
    const fs::path missing = PcFolder() / "no-such-recorder";
    const ToolRun run = RunTool({"--emulated", missing.string(), "check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: '" + missing.string() + "': no such folder"));
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace kemo::kemoctl::test
