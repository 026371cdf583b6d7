// SPDX-License-Identifier: MIT
// KEMO --trace FILE: every channel call of the window, in the command-line tool's format.
#include <gmock/gmock.h>

#include "DesktopHarness.h"
#include "app/frame/MainFrame.h"

namespace kemo::app::test {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::MatchesRegex;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_F(DesktopTest, TraceHoldsTheStartUpHandshakeAsItHappens) {
    StartOptions options = TestOptions();
    options.traceFile = Root() / "trace.txt";
    ASSERT_NO_FATAL_FAILURE(Start(1033, options));

    // Read while the program still runs: each line is in the file as soon as it is made.
    const std::vector<std::string> lines = Lines(ReadBytes(Root() / "trace.txt"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "open ok");
    EXPECT_THAT(lines, Contains("close"));
    // The handshake block: command word 0xCD750140, little-endian.
    EXPECT_THAT(lines, Contains(MatchesRegex("> 64 400175cd[0-9a-f]{120}")));
    EXPECT_THAT(lines, Contains(MatchesRegex("< 64 [0-9a-f]{128}")));
    EXPECT_THAT(lines, Each(MatchesRegex("open ok|open fail|close|[<>] [0-9]+( [0-9a-f]+)?")));
}

TEST_F(DesktopTest, ATraceFileThatCannotBeWrittenStopsTheStartWithTheReason) {
    StartOptions options = TestOptions();
    options.traceFile = Root() / "missing-folder" / "trace.txt";
    const std::unique_ptr<CZLDApp> app = MakeApp(1033);

    EXPECT_FALSE(app->InitInstance(options));

    EXPECT_EQ(app->MainFrame(), nullptr);
    EXPECT_TRUE(app->StartError().contains(QStringLiteral("missing-folder/trace.txt")))
        << app->StartError().toStdString();
    EXPECT_TRUE(app->StartError().contains(QStringLiteral("cannot write the trace file")));
}

}  // namespace
}  // namespace kemo::app::test
