// SPDX-License-Identifier: MIT
// --json through the real program: one document on stdout, read back by a JSON parser and
// checked field by field.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using kemo::test::SetLocalModificationTime;
using ::testing::ElementsAre;

// The document, or a failure when stdout holds anything else.
QJsonObject ParsedObject(const ToolRun& run) {
    // A failed parse does not stop the test: the checks are EXPECTs, as the function returns a
    // value, and the object returned is then empty. Field checks in the callers fail on it without
    // crashing.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " in: " << run.out;
    EXPECT_TRUE(document.isObject()) << run.out;
    // Counts the newline that ends the document, so a document spread over several lines fails,
    // and so does one without its final newline.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one document, one line";
    return document.object();
}

// A missing field is not a string either: it is reported here and comes back as an empty string.
std::string Text(const QJsonValue& value) {
    EXPECT_TRUE(value.isString());
    return value.toString().toStdString();
}

// The time zone of the program the test starts, for as long as the guard lives.
class TimeZone {
public:
    // The old value is copied before setenv, which may make the pointer from getenv invalid.
    // Without an old value m_old stays empty, and the destructor then unsets TZ instead of setting
    // it to nothing.
    explicit TimeZone(const char* tz) {
        if (const char* old = ::getenv("TZ")) {
            m_old = old;
        }
        ::setenv("TZ", tz, 1);
    }
    ~TimeZone() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
    }
    // A copy would restore TZ when it ends, possibly while the first guard is still meant to hold.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

struct ZoneCase {
    const char* label;
    // In the POSIX form, whose sign is the reverse of the one in offset: hours west of Greenwich
    // are positive, so "KST-9" is nine hours east and belongs to "+09:00".
    const char* tz;
    const char* offset;
};

// Lets GoogleTest print the label for a failed case instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ZoneCase& c) {
    return out << c.label;
}

class LsJsonTest : public KemoctlTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(LsJsonTest, ListsEveryEntryWithBytesAndAZonedTime) {
    // Stands before the files are dated and lives until the test ends, so the dates are set and
    // the program runs under the same TZ.
    const TimeZone zone(GetParam().tz);
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "A.WAV", std::string(1000, 'a'));
    WriteBytes(AreaC() / "café.wav", "q");
    SetLocalModificationTime(AreaC() / "A.WAV", 2023, 5, 6, 7, 8, 9);
    SetLocalModificationTime(AreaC() / "café.wav", 2024, 12, 31, 23, 59, 58);
    SetLocalModificationTime(AreaC() / "VOICE", 2022, 11, 12, 13, 14, 15);

    const ToolRun run = Program({"ls", "--json", "C:\\"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const QJsonObject listing = ParsedObject(run);
    EXPECT_EQ(Text(listing["folder"]), "C:\\");
    // The default of -1 keeps a missing or non-numeric field from passing as 0; the sizes below
    // are read the same way.
    EXPECT_EQ(listing["left_out"].toInteger(-1), 0);
    const QJsonArray entries = listing["entries"].toArray();
    ASSERT_EQ(entries.size(), 3);
    // Entries are looked up by name, so the test does not depend on their order.
    std::map<std::string, QJsonObject> byName;
    for (const QJsonValue& entry : entries) {
        byName[Text(entry.toObject()["name"])] = entry.toObject();
    }
    // Two entries of the same name would fall together here and leave fewer than three.
    ASSERT_EQ(byName.size(), 3u);
    const std::string offset = GetParam().offset;
    const QJsonObject file = byName["A.WAV"];
    EXPECT_EQ(Text(file["type"]), "file");
    EXPECT_EQ(file["size"].toInteger(-1), 1000);
    // The local time as it was set, with the zone's offset appended and not added in. The zones
    // have no summer time, so the one offset holds for May, November and December.
    EXPECT_EQ(Text(file["modified"]), "2023-05-06T07:08:09" + offset);
    EXPECT_FALSE(file.contains("name_bytes")) << "a name the code page decodes has no bytes";
    const QJsonObject accented = byName["café.wav"];
    EXPECT_EQ(accented["size"].toInteger(-1), 1);
    EXPECT_EQ(Text(accented["modified"]), "2024-12-31T23:59:58" + offset);
    EXPECT_FALSE(accented.contains("name_bytes"));
    const QJsonObject folder = byName["VOICE"];
    EXPECT_EQ(Text(folder["type"]), "folder");
    // A folder has the size field too, with 0 in it.
    EXPECT_EQ(folder["size"].toInteger(-1), 0);
    EXPECT_EQ(Text(folder["modified"]), "2022-11-12T13:14:15" + offset);
}

// The half-hour case shows that minutes survive and that the sign covers both parts: "NST3:30"
// gives "-03:30". UTC is written as "+00:00", not as "Z". Labels become parts of test names and so
// hold only letters.
INSTANTIATE_TEST_SUITE_P(Zones, LsJsonTest,
                         ::testing::Values(ZoneCase{"East", "KST-9", "+09:00"},
                                           ZoneCase{"WestHalfHour", "NST3:30", "-03:30"},
                                           ZoneCase{"Utc", "UTC0", "+00:00"}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(KemoctlTest, LsJsonGivesTheBytesOfANameTheCodePageCannotDecode) {
    // "갂" is 0x81 0x41 in the recorder's code page 949; 0x81 means nothing in 1252.
    AppendRecorderIni("[Text]\nCodePage=949\n");
    // The PC name is UTF-8; the recorder hands it over in code page 949.
    WriteBytes(AreaD() / "\xEA\xB0\x82.mp3", "abc");

    const ToolRun run = Program({"--json", "ls", "D:"});

    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonArray entries = ParsedObject(run)["entries"].toArray();
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject entry = entries[0].toObject();
    // The byte without a meaning is shown in hex between angle brackets, while 0x41 reads as a
    // plain "A". That text alone could also be a real name, which is why the bytes are given as
    // well.
    EXPECT_EQ(Text(entry["name"]), "<81>A.mp3");
    std::vector<int> bytes;
    // A missing name_bytes gives an empty array here, and the comparison below fails on it.
    for (const QJsonValue& byte : entry["name_bytes"].toArray()) {
        bytes.push_back(byte.toInt(-1));
    }
    EXPECT_THAT(bytes, ElementsAre(0x81, 0x41, '.', 'm', 'p', '3'));
}

TEST_F(KemoctlTest, DfJsonGivesTheAreaInBytes) {
    AppendRecorderIni("[Storage]\nSdCardTotalBytes=4096\n");
    // The one file on the card, so used is its 96 bytes, not rounded up to a block, and free is
    // 4096 - 96 = 4000.
    WriteBytes(AreaD() / "C.WAV", std::string(96, 'c'));

    const ToolRun run = Program({"df", "D:\\", "--json"});

    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject df = ParsedObject(run);
    EXPECT_EQ(Text(df["area"]), "D");
    EXPECT_EQ(df["total_bytes"].toInteger(-1), 4096);
    EXPECT_EQ(df["used_bytes"].toInteger(-1), 96);
    EXPECT_EQ(df["free_bytes"].toInteger(-1), 4000);
}

TEST_F(KemoctlTest, InfoJsonGivesTheNameAndBothVersions) {
    // A version is two bytes, printed in decimal with a dot between: 0x0A0B has the high byte 10
    // and the low byte 11, giving "10.11", and 0x0C0D gives "12.13".
    AppendRecorderIni("[Firmware]\nName=Recorder 7\nFirstVersion=0x0A0B\nSecondVersion=0x0C0D\n");

    const ToolRun run = Program({"--json", "info"});

    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject info = ParsedObject(run);
    EXPECT_EQ(Text(info["firmware_name"]), "Recorder 7");
    EXPECT_EQ(Text(info["first_version"]), "10.11");
    EXPECT_EQ(Text(info["second_version"]), "12.13");
    // As with file names, the bytes appear only for a name that the code page cannot decode.
    EXPECT_FALSE(info.contains("firmware_name_bytes"));
}

TEST_F(KemoctlTest, CheckJsonSaysTheRecorderIsAttached) {
    const ToolRun run = Program({"--json", "check"});

    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject check = ParsedObject(run);
    // Tells a true boolean from text such as "true", which toBool would read as false.
    EXPECT_TRUE(check["attached"].isBool());
    EXPECT_TRUE(check["attached"].toBool());
}

// A script reads the exit status and stderr; stdout holds no half document.
TEST_F(KemoctlTest, AFailedJsonCommandPrintsNoDocument) {
    // The options are valid and only the folder is missing, so this is status 1. The error stays a
    // plain line on stderr even with --json.
    const ToolRun run = Program({"--json", "ls", "C:\\NONE"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: ls: no such folder on the recorder: C:\\NONE "
                                            "(result 5, status 5)"));
}

}  // namespace
}  // namespace kemo::kemoctl::test
