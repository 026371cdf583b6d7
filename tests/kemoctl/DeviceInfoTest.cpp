// SPDX-License-Identifier: MIT
// check, info and df: what the recorder says about itself, shown as the user reads it.
#include <gmock/gmock.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;

TEST_F(KemoctlTest, CheckSaysTheRecorderIsAttached) {
    const ToolRun run = Emulated({"check"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "recorder attached\n");
    EXPECT_EQ(run.err, "");
}

// The emulated recorder's default name and versions, used because this test adds nothing to its
// settings.
TEST_F(KemoctlTest, InfoShowsNameAndVersionsHighByteFirst) {
    const ToolRun run = Emulated({"info"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "KEMO Recorder (1.2-3.4)\n");
}

TEST_F(KemoctlTest, InfoConvertsTheNameFromTheWireCodePage) {
    // Bytes 0B 0A 0D 0C on the wire; the name travels as code page 1251.
    AppendRecorderIni("[Firmware]\nName=Диктофон 7\nFirstVersion=0x0A0B\nSecondVersion=0x0C0D\n");

    // 0x0A0B must print as 10.11: high byte 0x0A is 10, low byte 0x0B is 11. Four different bytes
    // make a swap within a version, or between the two versions, visible.
    const ToolRun run = EmulatedWithCodePage(1251, {"info"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Диктофон 7 (10.11-12.13)\n");
}

// Control bytes come out as two hex digits in angle brackets, while the printable rest of each
// sequence, such as "]0;pwned", stays as it is.
TEST_F(KemoctlTest, InfoShowsControlBytesOfTheNameEscaped) {
    // A title for the terminal, a screen clear and a DEL.
    AppendRecorderIni("[Firmware]\nName=Evil\x1B]0;pwned\x07\x1B[2J\x7F 1\n");

    const ToolRun run = Emulated({"info"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Evil<1B>]0;pwned<07><1B>[2J<7F> 1 (1.2-3.4)\n");
}

// Used space is the sum of file sizes, including files in subfolders: 1000 + 24 = 1024 on C, and
// the VOICE folder itself adds nothing. Free is total minus used: 1048576 - 1024 = 1047552, and
// 4096 - 96 = 4000 on D.
TEST_F(KemoctlTest, DfShowsTotalUsedAndFreeBytes) {
    AppendRecorderIni("[Storage]\nSystemTotalBytes=1048576\nSdCardTotalBytes=4096\n");
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(AreaC() / "A.WAV", std::string(1000, 'a'));
    WriteBytes(AreaC() / "VOICE" / "B.WAV", std::string(24, 'b'));
    WriteBytes(AreaD() / "C.WAV", std::string(96, 'c'));

    const ToolRun c = Emulated({"df", "C"});
    // Takes the area as a root path here and as a bare letter above; both spellings must work.
    const ToolRun d = Emulated({"df", "D:\\"});

    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_THAT(c.OutLines(), ElementsAre("total 1048576", "used 1024", "free 1047552"));
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_THAT(d.OutLines(), ElementsAre("total 4096", "used 96", "free 4000"));
}

TEST_F(KemoctlTest, DfOfAMissingCardFails) {
    // A missing folder for D is how the emulated recorder has no card.
    fs::remove_all(AreaD());

    const ToolRun run = Emulated({"df", "D"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.ErrLines(),
                ElementsAre("kemoctl: df: no SD card in the recorder: D (result 10, "
                            "status 5)"));
}

// The built-in area is recreated on opening, but a recreated D would make a missing card look like
// an empty one and break the tests that expect the "no SD card" failure.
TEST_F(KemoctlTest, EmulatedMakesTheBuiltInAreaButNeverTheCard) {
    fs::remove_all(AreaC());
    fs::remove_all(AreaD());

    const ToolRun run = Emulated({"check"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(AreaC()));
    EXPECT_FALSE(fs::exists(AreaD()));
}

}  // namespace
}  // namespace kemo::kemoctl::test
