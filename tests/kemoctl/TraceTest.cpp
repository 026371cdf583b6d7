// SPDX-License-Identifier: MIT
// --trace: one line per channel call in the fixed format.
#include <gmock/gmock.h>

#include <algorithm>
#include <regex>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// "> N HEX" / "< N HEX" with exactly N bytes of hex, or "> 0" / "< 0".
bool IsWellFormedLine(const std::string& line) {
    // These lines carry no byte count, so they are compared whole before the pattern is tried.
    if (line == "open ok" || line == "open fail" || line == "close") {
        return true;
    }
    // Group 2 is the count without leading zeros, group 3 the space with its hex, and group 4 the
    // hex alone. regex_match has to cover the whole line, so trailing text is refused.
    static const std::regex bytesLine("([<>]) (0|[1-9][0-9]*)( ([0-9a-f]+))?");
    std::smatch match;
    if (!std::regex_match(line, match, bytesLine)) {
        return false;
    }
    const std::size_t count = std::stoul(match[2].str());
    // Two hex digits stand for one byte: "< 2 0a1b" has 4 digits for a count of 2. A count above 0
    // without hex fails too, since an unmatched group has length 0.
    return count == 0 ? !match[3].matched : match[4].length() == static_cast<long>(2 * count);
}

TEST_F(KemoctlTest, TraceWritesEveryChannelCallOfAHandshake) {
    const fs::path trace = Pc("trace.txt");

    const ToolRun run = Emulated({"--trace", trace.string(), "check"});

    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = SplitLines(ReadBytes(trace));
    // Open, one write, one read and close make four lines. The check is fatal because front() and
    // back() on an empty vector are undefined.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "open ok");
    EXPECT_EQ(lines.back(), "close");
    for (const std::string& line : lines) {
        EXPECT_TRUE(IsWellFormedLine(line)) << "'" << line << "'";
    }
    // The handshake request goes out as one block: command word 0xCD750140, little-endian.
    const auto firstWrite = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("> ", 0) == 0; });
    // Fatal, because the iterator is dereferenced next.
    ASSERT_NE(firstWrite, lines.end());
    // 64 bytes are 128 hex digits: 8 for the command word, lowest byte first (40 01 75 cd), and
    // 120 for the rest of the block.
    EXPECT_THAT(*firstWrite, MatchesRegex("> 64 400175cd[0-9a-f]{120}"));
    EXPECT_THAT(lines, Contains(MatchesRegex("< 64 [0-9a-f]{128}")));
}

TEST_F(KemoctlTest, TraceOfAFileTransferShowsItsDataSlices) {
    // One repeated byte makes the payload easy to find in the hex of the trace.
    WriteBytes(Pc("in.bin"), std::string(5000, '\x5a'));
    const fs::path trace = Pc("trace.txt");

    const ToolRun run =
        Emulated({"--trace", trace.string(), "put", Pc("in.bin").string(), "C:\\IN.BIN"});

    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = SplitLines(ReadBytes(trace));
    // 5000 bytes go out as 4096 and then 960 (padded to whole blocks, checksum inside).
    std::string dataHex;
    // Comparing the first 32 bytes is enough to tell the data slice from other writes; the rest of
    // the line is left open.
    for (int i = 0; i < 32; ++i) {
        dataHex += "5a";
    }
    EXPECT_THAT(lines, Contains(StartsWith("> 4096 " + dataHex)));
    // After 4096 bytes 904 remain, which round up to 15 blocks of 64, or 960 bytes.
    EXPECT_THAT(lines, Contains(StartsWith("> 960 5a5a")));
    EXPECT_EQ(lines.back(), "close");
}

TEST(TraceWithoutRecorderTest, ShowsTheFailedOpenAndTheUnsentRequest) {
    const fs::path trace = fs::path(::testing::TempDir()) / "kemoctl-no-recorder-trace.txt";

    const ToolRun run = RunTool({"--trace", trace.string(), "check"});

    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = SplitLines(ReadBytes(trace));
    // Removed before the fatal check below, which would otherwise return early and leave the file
    // in the shared temp folder.
    fs::remove(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "open fail");
    // The handshake still tries to write after the failed open, and the trace shows that write as
    // zero bytes sent.
    EXPECT_THAT(lines, Contains("> 0"));
    for (const std::string& line : lines) {
        EXPECT_TRUE(IsWellFormedLine(line)) << "'" << line << "'";
    }
}

TEST(TraceFileTest, AnUnwritableTraceFileIsReported) {
    // The parent folder is never created, so the trace file cannot be opened for writing.
    const fs::path trace = fs::path(::testing::TempDir()) / "kemoctl-no-such-folder" / "t.txt";

    const ToolRun run = RunTool({"--trace", trace.string(), "check"});

    EXPECT_EQ(run.status, 1);
    // No recorder is given either, yet exactly one line is expected: the trace file error must not
    // be followed by a second message.
    EXPECT_THAT(SplitLines(run.err),
                ElementsAre("kemoctl: '" + trace.string() + "': cannot write the trace file"));
}

}  // namespace
}  // namespace kemo::kemoctl::test
