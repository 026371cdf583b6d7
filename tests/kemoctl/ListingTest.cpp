// SPDX-License-Identifier: MIT
// ls: "d|- SIZE YYYY-MM-DD HH:MM:SS NAME" per entry, "." and ".." left out.
#include <gmock/gmock.h>

#include <cstring>
#include <sstream>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "KemoctlHarness.h"
#include "link/ListingFormat.h"
#include "link/WireFormat.h"
#include "tools/kemoctl/CommandContext.h"
#include "tools/kemoctl/Commands.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;

using kemo::test::SetLocalModificationTime;

// Checks what ls prints, in two ways. Most tests place files straight into the emulated recorder's
// folders, run the tool through the fixture and compare its lines, its trace or the files left
// behind. The tests of unsafe names and of JSON build the listing bytes by hand and pass them to
// PrintListing with a context on string streams, so they need no recorder. In both, the exit
// status and stderr are checked along with the listing itself.
TEST_F(KemoctlTest, LsShowsKindSizeDateAndName) {
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "VOICE" / "INSIDE.WAV", "x");
    WriteBytes(AreaC() / "A.WAV", std::string(1234, 'a'));
    // Times well away from any daylight-saving switch.
    SetLocalModificationTime(AreaC() / "A.WAV", 2023, 5, 6, 7, 8, 9);
    // Set after INSIDE.WAV was written, because creating a file in a folder changes the folder's
    // own modification time.
    SetLocalModificationTime(AreaC() / "VOICE", 2022, 11, 12, 13, 14, 15);

    const ToolRun run = Emulated({"ls", "C:\\"});

    ASSERT_EQ(run.status, 0) << run.err;
    // The folder counts as size 0 and INSIDE.WAV does not appear: ls shows one level only.
    EXPECT_THAT(run.OutLines(),
                ElementsAre("- 1234 2023-05-06 07:08:09 A.WAV", "d 0 2022-11-12 13:14:15 VOICE"));
    EXPECT_EQ(run.err, "");
}

// Six files, three of whose names cannot be sent as they are: each is listed, the others under
// an alias, and each alias fetches, renames and deletes its own file.
class AliasedEntriesTest : public KemoctlTest {
protected:
    // Each file's content differs from the others', so a test can tell by the bytes which file an
    // alias reached. The two .txt names both turn into "__.txt" in code page 1252, which makes
    // them collide.
    void SetUp() override {
        WriteBytes(AreaD() / "a.wav", "a");
        WriteBytes(AreaD() / (std::string(40, 'x') + ".wav"), "long");
        WriteBytes(AreaD() / "what?.wav", "question");
        WriteBytes(AreaD() / "\xE6\x97\xA5\xE6\x97\xA5.txt", "first");   // 日日.txt
        WriteBytes(AreaD() / "\xE6\x97\xA5\xE6\x9C\xAC.txt", "second");  // 日本.txt
        WriteBytes(AreaD() / "b.wav", "b");
    }
    // Takes what follows the last space of each line, which is the whole name only because no name
    // in this fixture contains a space.
    static std::vector<std::string> Names(const ToolRun& run) {
        std::vector<std::string> names;
        for (const std::string& line : run.OutLines()) {
            names.push_back(line.substr(line.rfind(' ') + 1));
        }
        return names;
    }
};

TEST_F(AliasedEntriesTest, LsListsEveryFile) {
    const ToolRun run = Emulated({"ls", "D:\\"});

    EXPECT_EQ(run.status, 0) << run.err;
    // The second of the colliding names gets "~1". The long name has 40 x's before its extension,
    // and its alias keeps 32 of them and adds "~1".
    EXPECT_THAT(Names(run), ElementsAre("__.txt", "__~1.txt", "a.wav", "b.wav", "what_~1.wav",
                                        std::string(32, 'x') + "~1.wav"));
}

// The three commands are separate runs on the same folder, so an alias has to mean the same file
// in a later run, even after another entry was renamed.
TEST_F(AliasedEntriesTest, EachAliasReachesItsOwnFile) {
    const ToolRun got = Emulated({"get", "D:\\__~1.txt", Pc("second.txt").string()});
    const ToolRun moved = Emulated({"mv", "D:\\what_~1.wav", "answer.wav"});
    const ToolRun removed = Emulated({"rm", "D:\\" + std::string(32, 'x') + "~1.wav"});

    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadBytes(Pc("second.txt")), "second");
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(ReadBytes(AreaD() / "answer.wav"), "question");
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_FALSE(fs::exists(AreaD() / (std::string(40, 'x') + ".wav")));
    // Six files at the start: get leaves its file in place, mv keeps the number and rm takes one
    // away.
    EXPECT_EQ(EntryNames(AreaD()).size(), 5u);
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

// Reads the request from the trace, since the printed listing alone would not show how the folder
// was spelled on the wire.
TEST_P(LsRequestTest, AsksForTheFolderEndingInOneBackslash) {
    fs::create_directory(AreaC() / "VOICE");
    const fs::path trace = Pc("trace.txt");

    const ToolRun run = Emulated({"--trace", trace.string(), "ls", GetParam()});

    ASSERT_EQ(run.status, 0) << run.err;
    // "C:\VOICE\" and its NUL in the request block.
    const std::string wirePath = "433a5c564f4943455c00";
    int requests = 0;
    for (const std::string& line : SplitLines(ReadBytes(trace))) {
        // Lines starting with "> 64 " are the ones searched for the path in hex. A missing
        // backslash would give 4500 at the end and a doubled one 5c5c00, and neither contains the
        // expected 5c00 right after VOICE. Counting, not just finding, also catches a folder asked
        // for twice.
        if (line.rfind("> 64 ", 0) == 0 && line.find(wirePath) != std::string::npos) {
            ++requests;
        }
    }
    EXPECT_EQ(requests, 1);
}

INSTANTIATE_TEST_SUITE_P(Spellings, LsRequestTest, ::testing::Values("C:\\VOICE", "C:\\VOICE\\"));

TEST_F(KemoctlTest, LsOfAnEmptyFolderPrintsNothing) {
    // The fixture creates D empty, and the drive is given here without any backslash.
    const ToolRun run = Emulated({"ls", "D:"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(KemoctlTest, LsOfAMissingFolderFailsNamingIt) {
    const ToolRun run = Emulated({"ls", "C:\\NONE"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: ls: no such folder on the recorder: C:\\NONE "
                                            "(result 5, status 5)"));
}

// Listing data with names no emulated recorder lists: file i has size i + 1.
std::vector<std::uint8_t> ListingOf(const std::vector<std::string>& names) {
    // The buffer starts zeroed, so each name is followed by a NUL and the dates stay empty, which
    // ls prints as 0000-00-00 00:00:00. Names must be shorter than 104 bytes, because the copy is
    // unchecked and offset 104 is written next.
    std::vector<std::uint8_t> data(kListingPrefixBytes + names.size() * kListingRecordBytes, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::uint8_t* record = data.data() + kListingPrefixBytes + i * kListingRecordBytes;
        std::memcpy(record, names[i].data(), names[i].size());
        record[104] = 0x20;
        // The size gives away the record's position: a.wav at index 2 is listed with size 3. A
        // listing that mixed up records after skipping one would show the wrong number.
        wire::StoreWord(record + 112, static_cast<std::uint32_t>(i + 1));
    }
    return data;
}

// One hand-made listing: the raw names, the lines expected on stdout, and the end of the single
// stderr line after the folder.
struct UnsafeListingCase {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> lines;
    std::string failure;
};

// Lets GoogleTest print the case's name in its messages instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const UnsafeListingCase& c) {
    return out << c.name;
}

class LsUnsafeNameTest : public ::testing::TestWithParam<UnsafeListingCase> {};

TEST_P(LsUnsafeNameTest, ListsTheOthersAndSaysHowManyWereLeftOut) {
    const UnsafeListingCase& row = GetParam();
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandContext context("ls", in, out, err, 1252, false, false);
    const auto data = ListingOf(row.names);

    // The count covers every record, including "." and ".." and the names that will be left out.
    const int status =
        PrintListing(context, "D:\\", data, static_cast<std::uint32_t>(row.names.size()));

    // Leaving out an entry makes the command fail even though the remaining entries were printed.
    EXPECT_EQ(status, 1);
    EXPECT_THAT(SplitLines(out.str()), ::testing::ElementsAreArray(row.lines));
    EXPECT_THAT(SplitLines(err.str()), ElementsAre("kemoctl: ls: 'D:\\': " + row.failure));
}

// In the first case five records give two lines and a count of 1, so "." and ".." are dropped
// without being counted. In the second, only the fourth record is listed, with size 4: its byte
// 0x95 is printed as a UTF-8 bullet and its backslash as <5C>.
INSTANTIATE_TEST_SUITE_P(
    Listings, LsUnsafeNameTest,
    ::testing::Values(UnsafeListingCase{"OneSeparator",
                                        {".", "..", "a.wav", "x\\..\\y", "b.wav"},
                                        {"- 3 0000-00-00 00:00:00 a.wav",
                                         "- 5 0000-00-00 00:00:00 b.wav"},
                                        "1 entry with an unsafe name left out"},
                      // DEL passes the listing's check but would reach the terminal.
                      UnsafeListingCase{"SeveralKinds",
                                        {"a/b", "c:d", "del\x7F", "\x95\\.wav", "e\x1B[2J"},
                                        {"- 4 0000-00-00 00:00:00 \xE2\x80\xA2<5C>.wav"},
                                        "4 entries with unsafe names left out"}),
    [](const auto& row) { return std::string(row.param.name); });

// Quotes and non-ASCII text come back from a JSON parser unchanged; an unsafe name is counted
// as left out, and a date the recorder left empty is null.
TEST(LsJsonTest, EscapesNamesAndCountsTheOnesLeftOut) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandContext context("ls", in, out, err, 1252, false, false);
    context.SetJson(true);
    const auto data = ListingOf({".", "..", "say \"hi\" \xE9.wav", "e\x1B[2J"});

    const int status = PrintListing(context, "D:\\", data, 4);

    EXPECT_EQ(status, 1);
    // JSON output does not replace the message on stderr, which reads as it does for a plain
    // listing.
    EXPECT_THAT(SplitLines(err.str()),
                ElementsAre("kemoctl: ls: 'D:\\': 1 entry with an unsafe name left out"));
    QJsonParseError error{};
    const QJsonObject listing =
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.str();
    EXPECT_EQ(listing["folder"].toString().toStdString(), "D:\\");
    // The default of -1 makes a missing or non-numeric field fail, where a default of 0 could pass
    // for a real count.
    EXPECT_EQ(listing["left_out"].toInteger(-1), 1);
    const QJsonArray entries = listing["entries"].toArray();
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject entry = entries[0].toObject();
    // Byte 0xE9 is é in code page 1252 and comes back as the UTF-8 pair C3 A9.
    EXPECT_EQ(entry["name"].toString().toStdString(), "say \"hi\" \xC3\xA9.wav");
    EXPECT_EQ(entry["size"].toInteger(-1), 3);
    // True only for an explicit null: Qt gives an undefined value for an absent key, and isNull is
    // false for that.
    EXPECT_TRUE(entry["modified"].isNull());
}

}  // namespace
}  // namespace kemo::kemoctl::test
