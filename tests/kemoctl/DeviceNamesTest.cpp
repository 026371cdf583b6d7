// SPDX-License-Identifier: MIT
// Names as the recorder keeps them: long names cut the same way in every request, names the
// tool's code page cannot decode, and folders larger than one listing.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// The 42-character folder name has no extension, so the cut simply keeps the first 38. The later
// commands repeat the long spelling and must arrive at the same folder, which works only if the
// cut is also applied to a folder in the middle of a path.
TEST_F(KemoctlTest, ALongFolderNameReachesTheFolderItMade) {
    const std::string longName(42, 'F');
    const std::string cut(38, 'F');
    const std::string folder = "C:\\" + longName;
    const std::string bytes = PatternBytes(3000);
    WriteBytes(Pc("in.wav"), bytes);

    const ToolRun made = Emulated({"mkdir", folder});
    const ToolRun put = Emulated({"put", Pc("in.wav").string(), folder + "\\A.WAV"});
    const ToolRun listed = Emulated({"ls", folder});
    const ToolRun got = Emulated({"get", folder + "\\A.WAV", Pc("out.wav").string()});

    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(put.status, 0) << put.err;
    // Exactly one entry: neither the uncut name nor a second folder may appear.
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre(cut));
    EXPECT_EQ(ReadBytes(AreaC() / cut / "A.WAV"), bytes);
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(listed.OutLines().size(), 1u);
    EXPECT_THAT(listed.OutLines()[0], EndsWith(" A.WAV"));
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadBytes(Pc("out.wav")), bytes);
}

TEST_F(KemoctlTest, ALongNewNameIsCutBeforeTheRenameIsSent) {
    WriteBytes(AreaC() / "A.WAV", "a");

    // The new name has 64 characters. The cut keeps the extension, so 38 - 4 leaves 34 of the 60
    // letters.
    const ToolRun run = Emulated({"mv", "C:\\A.WAV", std::string(60, 'n') + ".WAV"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre(std::string(34, 'n') + ".WAV"));
}

TEST_F(KemoctlTest, ANameTheToolsCodePageCannotDecodeIsListedAndFetchedByItsBytes) {
    // "갂" is 0x81 0x41 in the recorder's code page 949; 0x81 means nothing in 1252.
    AppendRecorderIni("[Text]\nCodePage=949\n");
    const std::string bytes = PatternBytes(4000, 7);
    // The host file has the UTF-8 name of the character; the emulated recorder turns it into the
    // two 949 bytes that the tool sees.
    WriteBytes(AreaD() / "\xEA\xB0\x82.mp3", bytes);
    WriteBytes(AreaD() / "plain.mp3", "p");

    const ToolRun listed = Emulated({"ls", "D:\\"});
    // The listed spelling is accepted back as input: <81> becomes the byte 0x81 again, and "A" is
    // already 0x41, so the request carries the original two bytes.
    const ToolRun got = Emulated({"get", "D:\\<81>A.mp3", Pc("out.mp3").string()});
    // Has to follow the get, which needs the file still there.
    const ToolRun removed = Emulated({"rm", "D:\\<81>A.mp3"});

    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(listed.OutLines().size(), 2u);
    EXPECT_THAT(listed.OutLines()[0], EndsWith(" plain.mp3"));
    EXPECT_THAT(listed.OutLines()[1], EndsWith(" <81>A.mp3"));
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadBytes(Pc("out.mp3")), bytes);
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_THAT(EntryNames(AreaD()), ElementsAre("plain.mp3"));
}

TEST_F(KemoctlTest, AJapaneseNameWithABackslashSecondByteIsListedAndFetchedByItsBytes) {
    // "表" is 0x95 0x5C in the recorder's code page 932; 1252 reads 0x95 as "•" and would
    // read 0x5C as a separator.
    AppendRecorderIni("[Text]\nCodePage=932\n");
    const std::string bytes = PatternBytes(6000, 9);
    fs::create_directory(AreaD() / "VOICE");
    WriteBytes(AreaD() / "VOICE" / "\xE8\xA1\xA8.wav", bytes);
    WriteBytes(AreaD() / "VOICE" / "plain.wav", "p");
    // Shares its odd character with the file above, so the escaped spelling is tried both as a
    // file name and as a folder name.
    fs::create_directory(AreaD() / "VOICE" / "\xE8\xA1\xA8");  // the folder "表"
    WriteBytes(AreaD() / "VOICE" / "\xE8\xA1\xA8" / "inside.wav", "i");

    const ToolRun listed = EmulatedWithCodePage(1252, {"ls", "D:\\VOICE"});
    // The first byte is typed as the bullet that 1252 shows for 0x95, the second as <5C>. Written
    // as a plain backslash it would split the path and ask for a file inside a folder named with
    // the bullet.
    const ToolRun got = EmulatedWithCodePage(
        1252, {"get", "D:\\VOICE\\\xE2\x80\xA2<5C>.wav", Pc("out.wav").string()});
    const ToolRun inside = EmulatedWithCodePage(1252, {"ls", "D:\\VOICE\\\xE2\x80\xA2<5C>"});

    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(listed.OutLines().size(), 3u);
    EXPECT_THAT(listed.OutLines()[0], EndsWith(" plain.wav"));
    EXPECT_THAT(listed.OutLines()[1], ::testing::StartsWith("d "));
    // The second byte is escaped although 1252 can decode it, because a bare backslash in a listed
    // name could not be typed back as part of that name.
    EXPECT_THAT(listed.OutLines()[1], EndsWith(" \xE2\x80\xA2<5C>"));
    EXPECT_THAT(listed.OutLines()[2], EndsWith(" \xE2\x80\xA2<5C>.wav"));
    EXPECT_EQ(listed.err, "");
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadBytes(Pc("out.wav")), bytes);
    ASSERT_EQ(inside.status, 0) << inside.err;
    ASSERT_EQ(inside.OutLines().size(), 1u);
    EXPECT_THAT(inside.OutLines()[0], EndsWith(" inside.wav"));
}

TEST_F(KemoctlTest, TheRecorderKeepsItsCodePageWhoeverOpensItLater) {
    const ToolRun made = EmulatedWithCodePage(949, {"mkdir", "C:\\\xED\x95\x9C"});  // 한
    // The same recorder folder is opened again with another code page. If the recorder switched to
    // 1252 it could not hold this character, and the listing would not show the two bytes of 949.
    const ToolRun listed = EmulatedWithCodePage(1252, {"ls", "C:\\"});

    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("\xED\x95\x9C"));
    ASSERT_EQ(listed.status, 0) << listed.err;
    // 0xC7 0xD1 in 949, read in 1252.
    ASSERT_EQ(listed.OutLines().size(), 1u);
    EXPECT_THAT(listed.OutLines()[0], EndsWith(" \xC3\x87\xC3\x91"));
}

TEST_F(KemoctlTest, AFileWhoseNameTheRecorderCannotHoldAnswersToItsReplacedName) {
    WriteBytes(AreaC() / "\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");  // 日本.txt, not in 1252

    const ToolRun listed = Emulated({"ls", "C:\\"});
    // Each of the two characters that 1252 lacks became one underscore, and the recorder must lead
    // that replaced name back to the real file on disk.
    const ToolRun got = Emulated({"get", "C:\\__.txt", Pc("out.txt").string()});

    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(listed.OutLines().size(), 1u);
    EXPECT_THAT(listed.OutLines()[0], EndsWith(" __.txt"));
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadBytes(Pc("out.txt")), "nihon");
}

// A cut-off listing still prints what arrived but ends with status 1, so a script cannot take it
// for the whole folder. The announced and carried counts both run two above the files: 602 for 600
// files, 511 for the 509 lines printed.
TEST_F(KemoctlTest, AFolderLargerThanOneListingIsNeverShownAsComplete) {
    for (int i = 0; i < 600; ++i) {
        // Starting at 1000 keeps the names equally long, F1000.WAV to F1599.WAV.
        WriteBytes(AreaC() / ("F" + std::to_string(1000 + i) + ".WAV"), "x");
    }

    const ToolRun run = Emulated({"ls", "C:\\"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.OutLines().size(), 509u);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: ls: 'C:\\': the recorder announced 602 "
                                            "entries but the listing carries only 511"));
}

// ---- failures said as what they are ----

TEST_F(KemoctlTest, APathTooLongForARequestIsRefusedAsSuch) {
    const fs::path trace = Pc("trace.txt");
    std::string path = "C:";
    // Builds 2 + 20 * 31 = 622 characters. Each folder name has 30, below the 38 at which names
    // are cut, so cutting cannot shorten the path and its total length is what fails.
    for (int i = 0; i < 20; ++i) {
        path += "\\" + std::string(30, 'a');
    }

    const ToolRun run = Emulated({"--trace", trace.string(), "ls", path});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: ls: '" + path +
                                            "': the path is too long for a request to the "
                                            "recorder"));
    EXPECT_EQ(ReadBytes(trace), "");
}

TEST_F(KemoctlTest, ARecorderPulledBeforeTheRequestIsReportedAsGone) {
    // The handshake goes through; the cable comes out before the listing's ready wait.
    AppendRecorderIni("[Faults]\nUnplugAfterBytes=192\n");
    // The unplug point is a byte count, so it depends on how much the handshake transfers; a
    // change there moves the failure to another step and may change the message.
    const ToolRun run = Emulated({"ls", "C:\\"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: ls: 'C:\\': the recorder is no longer attached (status 2)"));
}

TEST_F(KemoctlTest, InvalidUtf8OnTheCommandLineIsReportedAsSuch) {
    // The byte 0xFF occurs nowhere in valid UTF-8. The message does not quote the name, unlike the
    // other refusals here.
    const ToolRun run = Emulated({"mkdir", "C:\\bad\xFF"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: mkdir: a name on the command line is not valid UTF-8"));
    EXPECT_THAT(EntryNames(AreaC()), IsEmpty());
}

TEST_F(KemoctlTest, APcNameTheFileSystemCannotHoldIsRefusedBeforeTheTransfer) {
    WriteBytes(AreaC() / "A.WAV", "a");
    const fs::path trace = Pc("trace.txt");
    // This only composes a path; no file of that name is created. Its last part has 300 bytes
    // against the limit of 255.
    const std::string tooLong = Pc(std::string(300, 'p')).string();

    const ToolRun run = Emulated({"--trace", trace.string(), "get", "C:\\A.WAV", tooLong});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: get: '" + tooLong +
                            "': the file name is longer than the PC's file system holds (255 "
                            "bytes)"));
    // The length is checked before any request, so the recorder is not asked for data that could
    // not be stored.
    EXPECT_EQ(ReadBytes(trace), "");
}

// 34 Korean characters and ".wav" on a 949 recorder; a tool in 1252 reads each of their
// bytes (B0 A1) as a character of its own, "°¡", and so counts 72.
const std::string kKoreanOnDisk = [] {
    // With ".wav" this makes exactly 38 characters, the longest name the recorder keeps uncut.
    std::string name;
    for (int i = 0; i < 34; ++i) {
        name += "\xEA\xB0\x80";  // 가
    }
    return name + ".wav";
}();
const std::string kKoreanIn1252 = [] {
    std::string name;
    for (int i = 0; i < 34; ++i) {
        // The UTF-8 form of the two characters 1252 shows for B0 A1. At 72 characters the name
        // looks far over the limit, so a tool that cut by its own count would ask for a name that
        // does not exist.
        name += "\xC2\xB0\xC2\xA1";
    }
    return name + ".wav";
}();

// One command that is handed a name exactly as ls printed it, and the entries that must remain on
// the card afterwards.
struct ListedNameCase {
    const char* label;
    std::vector<std::string> arguments;  // after the path; "@pc" is a PC file of the test
    const char* command;
    std::vector<std::string> left;  // what D: holds afterwards
};

std::ostream& operator<<(std::ostream& out, const ListedNameCase& c) {
    return out << c.label;
}

class ListedNameTest : public KemoctlTest, public ::testing::WithParamInterface<ListedNameCase> {};

TEST_P(ListedNameTest, ALongNameOfARecorderInAnotherCodePageGoesBackAsListed) {
    AppendRecorderIni("[Text]\nCodePage=949\n");
    WriteBytes(AreaD() / kKoreanOnDisk, "recorded");
    const ToolRun listed = Emulated({"ls", "D:\\"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The commands below reuse this spelling, so the test stops here if ls prints anything else.
    ASSERT_THAT(listed.OutLines(), ElementsAre(EndsWith(" " + kKoreanIn1252)));

    std::vector<std::string> arguments = {GetParam().command, "D:\\" + kKoreanIn1252};
    for (const std::string& argument : GetParam().arguments) {
        // The marker is replaced here because the PC folder is known only once the fixture exists.
        arguments.push_back(argument == "@pc" ? Pc("out.wav").string() : argument);
    }
    const ToolRun run = Emulated(arguments);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(EntryNames(AreaD()), GetParam().left);
    // Holds for the get case alone; mv and rm write no file on the PC.
    if (GetParam().arguments == std::vector<std::string>{"@pc"}) {
        EXPECT_EQ(ReadBytes(Pc("out.wav")), "recorded");
    }
}

// get must leave the file under its full Korean name, mv must leave just the new name, and rm must
// leave nothing.
INSTANTIATE_TEST_SUITE_P(Commands, ListedNameTest,
                         ::testing::Values(ListedNameCase{"Get", {"@pc"}, "get", {kKoreanOnDisk}},
                                           ListedNameCase{"Mv", {"short.wav"}, "mv", {"short.wav"}},
                                           ListedNameCase{"Rm", {}, "rm", {}}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
}  // namespace kemo::kemoctl::test
