// SPDX-License-Identifier: MIT
// ls: "d|- SIZE YYYY-MM-DD HH:MM:SS NAME" per entry, "." and ".." left out.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;

using kemo::test::SetLocalModificationTime;

TEST_F(KemoctlTest, LsShowsKindSizeDateAndName) {
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "VOICE" / "INSIDE.WAV", "x");
    WriteBytes(AreaC() / "A.WAV", std::string(1234, 'a'));
    // Times well away from any daylight-saving switch.
    SetLocalModificationTime(AreaC() / "A.WAV", 2023, 5, 6, 7, 8, 9);
    SetLocalModificationTime(AreaC() / "VOICE", 2022, 11, 12, 13, 14, 15);

    const ToolRun run = Emulated({"ls", "C:\\"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.OutLines(),
                ElementsAre("- 1234 2023-05-06 07:08:09 A.WAV", "d 0 2022-11-12 13:14:15 VOICE"));
    EXPECT_EQ(run.err, "");
}

TEST_F(KemoctlTest, LsTakesAFolderWithoutItsTrailingBackslash) {
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "VOICE" / "B.WAV", "12345");
    SetLocalModificationTime(AreaC() / "VOICE" / "B.WAV", 2024, 1, 2, 3, 4, 5);

    const ToolRun run = Emulated({"ls", "C:\\VOICE"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.OutLines(), ElementsAre("- 5 2024-01-02 03:04:05 B.WAV"));
}

class LsRequestTest : public KemoctlTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LsRequestTest, AsksForTheFolderEndingInOneBackslash) {
    fs::create_directory(AreaC() / "VOICE");
    const fs::path trace = Pc("trace.txt");

    const ToolRun run = Emulated({"--trace", trace.string(), "ls", GetParam()});

    ASSERT_EQ(run.status, 0) << run.err;
    // "C:\VOICE\" and its NUL in the request block.
    const std::string wirePath = "433a5c564f4943455c00";
    int requests = 0;
    for (const std::string& line : SplitLines(ReadBytes(trace))) {
        if (line.rfind("> 64 ", 0) == 0 && line.find(wirePath) != std::string::npos) {
            ++requests;
        }
    }
    EXPECT_EQ(requests, 1);
}

INSTANTIATE_TEST_SUITE_P(Spellings, LsRequestTest, ::testing::Values("C:\\VOICE", "C:\\VOICE\\"));

TEST_F(KemoctlTest, LsOfAnEmptyFolderPrintsNothing) {
    const ToolRun run = Emulated({"ls", "D:"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(KemoctlTest, LsOfAMissingFolderFailsNamingIt) {
    const ToolRun run = Emulated({"ls", "C:\\NONE"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: ls: 'C:\\NONE': the recorder refused the "
                                            "request with result 5 (status 5)"));
}

}  // namespace
}  // namespace kemo::kemoctl::test
