// SPDX-License-Identifier: MIT
// mkdir, mv, rm, rmdir, format and firmware, judged by what they leave on disk.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(KemoctlTest, MkdirMakesTheFolder) {
    const ToolRun run = Emulated({"mkdir", "C:\\VOICE"});

    ASSERT_EQ(run.status, 0) << run.err;
    // Success is silent: joining both streams checks in one step that neither printed anything.
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_TRUE(fs::is_directory(AreaC() / "VOICE"));
}

// The failure names the missing parent C:\NONE, not the path that was asked for, and mkdir does
// not create the parent on the way.
TEST_F(KemoctlTest, MkdirInAMissingFolderFailsNamingThePath) {
    const ToolRun run = Emulated({"mkdir", "C:\\NONE\\SUB"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: mkdir: no such folder on the recorder: C:\\NONE (result 5, "
                            "status 5)"));
    EXPECT_THAT(EntryNames(AreaC()), IsEmpty());
}

TEST_F(KemoctlTest, MvRenamesAFileInPlace) {
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "VOICE" / "OLD.WAV", "content");

    // The new name is given without a folder, and the file stays in the folder it was in.
    const ToolRun run = Emulated({"mv", "C:\\VOICE\\OLD.WAV", "NEW.WAV"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(EntryNames(AreaC() / "VOICE"), ElementsAre("NEW.WAV"));
    EXPECT_EQ(ReadBytes(AreaC() / "VOICE" / "NEW.WAV"), "content");
}

TEST_F(KemoctlTest, MvRenamesAFolder) {
    fs::create_directory(AreaC() / "OLD");
    WriteBytes(AreaC() / "OLD" / "A.WAV", "a");

    const ToolRun run = Emulated({"mv", "C:\\OLD", "NEW"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("NEW"));
    // The folder's contents must come along under the new name.
    EXPECT_EQ(ReadBytes(AreaC() / "NEW" / "A.WAV"), "a");
}

class MvRefusedNameTest : public KemoctlTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MvRefusedNameTest, RefusesANewNameThatIsNotBare) {
    WriteBytes(AreaC() / "OLD.WAV", "content");
    // SUB really exists, so "SUB\NEW.WAV" would be a possible move; it is refused for its form,
    // not because the folder is missing.
    fs::create_directory(AreaC() / "SUB");
    const std::string newName = GetParam();

    const ToolRun run = Emulated({"mv", "C:\\OLD.WAV", newName});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: mv: '" + newName +
                                            "': the new name must be a bare name, without a "
                                            "folder"));
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("OLD.WAV", "SUB"));
    // Shows that the file was not moved into the folder either.
    EXPECT_THAT(EntryNames(AreaC() / "SUB"), IsEmpty());
}

// Covers both kinds of slash, a drive prefix without a slash, the parent folder and a control
// byte. The hex escape in the last value ends at the dot, because a dot is not a hex digit.
INSTANTIATE_TEST_SUITE_P(Names, MvRefusedNameTest,
                         ::testing::Values("SUB\\NEW.WAV", "../NEW.WAV", "C:NEW.WAV", "..", "",
                                           "NEW\x01.WAV"));

TEST_F(KemoctlTest, RmDeletesOnlyTheNamedFile) {
    WriteBytes(AreaC() / "A.WAV", "a");
    WriteBytes(AreaC() / "B.WAV", "b");

    const ToolRun run = Emulated({"rm", "C:\\A.WAV"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("B.WAV"));
}

TEST_F(KemoctlTest, RmOfAMissingFileFails) {
    // A neighbour that must survive, so a failed rm cannot have fallen back to another file.
    WriteBytes(AreaC() / "B.WAV", "b");

    const ToolRun run = Emulated({"rm", "C:\\A.WAV"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: rm: no such file on the recorder: C:\\A.WAV (result 5, "
                            "status 5)"));
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("B.WAV"));
}

class RmdirTest : public KemoctlTest, public ::testing::WithParamInterface<const char*> {};

// rmdir is recursive: VOICE goes although it holds a file and a subfolder, with no option asked
// for. MUSIC beside it shows that the deletion stays inside the named folder.
TEST_P(RmdirTest, DeletesTheFolderWithItsContents) {
    fs::create_directories(AreaC() / "VOICE" / "OLD");
    WriteBytes(AreaC() / "VOICE" / "A.WAV", "a");
    fs::create_directory(AreaC() / "MUSIC");

    const ToolRun run = Emulated({"rmdir", GetParam()});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("MUSIC"));
}

// A trailing backslash must not change which folder is meant.
INSTANTIATE_TEST_SUITE_P(Spellings, RmdirTest, ::testing::Values("C:\\VOICE", "C:\\VOICE\\"));

// In code page 932 "ソ" is 83 5C: its trail byte looks like a backslash.
TEST_F(KemoctlTest, RmdirKeepsATrailByteThatLooksLikeABackslash) {
    fs::create_directory(AreaC() / "ソ");
    fs::create_directory(AreaC() / "MUSIC");

    // Trimming a trailing backslash from the encoded bytes would take the 5C away and leave half a
    // character, 83, which names no folder here. The trimming has to respect character boundaries.
    const ToolRun run = EmulatedWithCodePage(932, {"rmdir", "C:\\ソ"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("MUSIC"));
}

// erasesC tells which area must end up empty; the other one must keep its entry.
struct FormatCase {
    const char* label;
    std::vector<std::string> arguments;
    bool erasesC;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    return out << c.label;
}

class FormatTest : public KemoctlTest, public ::testing::WithParamInterface<FormatCase> {};

// Each area starts with one top-level entry, VOICE on C and B.WAV on D, so the same count of one
// fits whichever area is kept.
TEST_P(FormatTest, ErasesOnlyTheNamedArea) {
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "VOICE" / "A.WAV", "a");
    WriteBytes(AreaD() / "B.WAV", "b");

    const ToolRun run = Emulated(GetParam().arguments);

    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path erased = GetParam().erasesC ? AreaC() : AreaD();
    const fs::path kept = GetParam().erasesC ? AreaD() : AreaC();
    EXPECT_TRUE(fs::is_directory(erased)) << "the area itself stays";
    EXPECT_THAT(EntryNames(erased), IsEmpty());
    EXPECT_THAT(EntryNames(kept), ::testing::SizeIs(1));
}

// The area may be written "C", "C:" or in lower case, and a label may follow it. The labels name
// the tests, since two cases format C and a name taken from the area would clash.
INSTANTIATE_TEST_SUITE_P(Areas, FormatTest,
                         ::testing::Values(FormatCase{"C", {"format", "C"}, true},
                                           FormatCase{"CWithLabel", {"format", "C:", "KEMO"}, true},
                                           FormatCase{"D", {"format", "d"}, false}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(KemoctlTest, FormatOfAMissingCardFails) {
    fs::remove_all(AreaD());

    const ToolRun run = Emulated({"format", "D"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: format: no SD card in the recorder: D "
                                            "(result 10, status 5)"));
    // Formatting must not create the folder for D, which would turn a missing card into an empty
    // one.
    EXPECT_FALSE(fs::exists(AreaD())) << "the card is not inserted by the tool";
}

TEST_F(KemoctlTest, FirmwareSendsTheImageWhole) {
    // 70001 does not fit in 16 bits and is odd, so a truncated length or a dropped last partial
    // block would show in the comparison below.
    const std::string image = PatternBytes(70001, 7);
    WriteBytes(Pc("fw.img"), image);

    const ToolRun run = Emulated({"firmware", Pc("fw.img").string()});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "firmware image sent (70001 bytes)\n");
    // The emulated recorder stores what it receives as a numbered file, and this is the first
    // image sent to it.
    EXPECT_EQ(ReadBytes(RecorderRoot() / "firmware" / "image-0001.bin"), image);
}

TEST_F(KemoctlTest, FirmwareRefusesAnEmptyImage) {
    WriteBytes(Pc("fw.img"), "");

    const ToolRun run = Emulated({"firmware", Pc("fw.img").string()});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: firmware: '" + Pc("fw.img").string() +
                            "': the file is empty; the recorder cannot store an empty file"));
    // The refusal must come before anything is stored, so not even an empty image file may exist.
    EXPECT_FALSE(fs::exists(RecorderRoot() / "firmware" / "image-0001.bin"));
}

}  // namespace
}  // namespace kemo::kemoctl::test
