// SPDX-License-Identifier: MIT
// Size texts, the mp3 image, the path helpers of both path forms and the window size rule.
#include <QRect>
#include <QSize>

#include "ShellHarness.h"
#include "app/frame/MainFrame.h"
#include "app/paths/PathHelpers.h"
#include "app/windows/SizeFormat.h"

namespace kemo::app::test {
namespace {

// Checks pure helper functions against tables of inputs and expected results, with no window or
// device started. Each test loops over its rows with non-fatal expectations and prints the failing
// input, so one run reports all wrong rows. The path tests share one row type and mix drive paths
// with slash paths, because the same functions have to handle both forms.
TEST(FormatSize, TruncatesToTheUnitAndOneUnroundedDecimal) {
    // The rows sit on either side of each unit change. 2097151 is one byte short of 2 MB, about
    // 1.9999, and must read 1.9 where rounding would give 2.0. KB has no decimal, so 1048575 reads
    // 1023 KB. GB is the largest unit: 2^40 + 2^29 bytes is 1024.5 GB.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } rows[] = {
        {0, "0 byte"},
        {1023, "1023 byte"},
        {1024, "1 KB"},
        {1048575, "1023 KB"},
        {1048576, "1.0 MB"},
        {2097151, "1.9 MB"},
        {1073741823, "1023.9 MB"},
        {1073741824, "1.0 GB"},
        {4294967295u, "3.9 GB"},
        {5ull << 30, "5.0 GB"},
        {(1ull << 40) + (1ull << 29), "1024.5 GB"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FormatSize(row.bytes), QLatin1String(row.text)) << row.bytes;
    }
}

// The match is a search for "mp3" anywhere, not a test of the extension, so "mp3files" and
// "my.Mp3.bak" get image 7 as well. Everything else, the empty name included, gets 0.
TEST(IconIndexForName, Mp3InAnyCaseAnywhereGetsImage7) {
    const struct {
        const char* name;
        int image;
    } rows[] = {{"Track.MP3", 7}, {"mp3files", 7}, {"my.Mp3.bak", 7},
                {"Voice.WAV", 0}, {"mp", 0},       {"", 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(IconIndexForName(QLatin1String(row.name)), row.image) << row.name;
    }
}

struct PathRow {
    const char* path;
    const char* expected;
};

TEST(EnsureTrailingBackslash, AddsOneSeparatorOfThePathsOwnKind) {
    // The path decides the separator: "/home/u" gets a slash and "C:" a backslash. A path that
    // already ends in its own kind is unchanged.
    const PathRow rows[] = {{"D:\\VOICE", "D:\\VOICE\\"},
                            {"D:\\VOICE\\", "D:\\VOICE\\"},
                            {"C:", "C:\\"},
                            {"/home/u", "/home/u/"},
                            {"/home/u/", "/home/u/"}};
    for (const PathRow& row : rows) {
        const QString once = EnsureTrailingBackslash(QLatin1String(row.path));
        EXPECT_EQ(once, QLatin1String(row.expected)) << row.path;
        EXPECT_EQ(EnsureTrailingBackslash(once), once) << "twice adds only one: " << row.path;
    }
}

TEST(ParentFolder, DropsTheLastComponent) {
    // A trailing separator doesn't count as a component: "C:\A\B\" gives "C:\A". A drive root or a
    // bare name has no parent and gives an empty string, while "/home" gives "/".
    const PathRow rows[] = {{"D:\\VOICE\\A.WAV", "D:\\VOICE"},
                            {"D:\\VOICE", "D:"},
                            {"C:\\A\\B\\", "C:\\A"},
                            {"C:\\", ""},
                            {"NAME", ""},
                            {"/home/u/a.mp3", "/home/u"},
                            {"/home/u/", "/home"},
                            {"/home", "/"}};
    for (const PathRow& row : rows) {
        EXPECT_EQ(ParentFolder(QLatin1String(row.path)), QLatin1String(row.expected)) << row.path;
    }
}

TEST(LastPathComponent, KeepsDriveRootsWhole) {
    // Roots come back whole, as nothing would be left after their separator; elsewhere a trailing
    // separator is dropped first.
    const PathRow rows[] = {{"D:\\", "D:\\"},           {"D:\\VOICE", "VOICE"},
                            {"D:\\VOICE\\", "VOICE"},   {"C:\\A\\B\\", "B"},
                            {"NAME", "NAME"},           {"/", "/"},
                            {"/home/u/a.mp3", "a.mp3"}, {"/home/u/", "u"}};
    for (const PathRow& row : rows) {
        EXPECT_EQ(LastPathComponent(QLatin1String(row.path)), QLatin1String(row.expected))
            << row.path;
    }
}

TEST(ProgramFolder, IsTheTestProgramsFolderWithATrailingSlash) {
    const QString folder = ProgramFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
    // Ties the test to its binary's name: renaming app_shell_tests means changing it here too.
    EXPECT_TRUE(fs::exists(fs::path(folder.toStdString()) / "app_shell_tests"))
        << folder.toStdString();
}

TEST(InitialGeometry, FillsASmallAreaAndCentres920x640OnALargerOne) {
    // Both sides must reach 920x640 to be centred: 919x768 and 1024x639 each miss by one pixel and
    // are filled. For 1024x768 the margins are (1024 - 920) / 2 = 52 and (768 - 640) / 2 = 64.
    const struct {
        QSize maximised;
        QRect expected;
    } rows[] = {
        {{800, 600}, {0, 0, 800, 600}},    {{919, 768}, {0, 0, 919, 768}},
        {{1024, 639}, {0, 0, 1024, 639}},  {{920, 640}, {0, 0, 920, 640}},
        {{1024, 768}, {52, 64, 920, 640}}, {{1920, 1080}, {500, 220, 920, 640}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CMainFrame::InitialGeometry(row.maximised), row.expected)
            << row.maximised.width() << "x" << row.maximised.height();
    }
}

}  // namespace
}  // namespace kemo::app::test
