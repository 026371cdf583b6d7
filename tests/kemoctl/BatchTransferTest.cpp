// SPDX-License-Identifier: MIT
// Several files and whole folders in one call, both ways, through the real program: what
// lands where, the rule for targets already there, what is left out, the progress lines and
// the summary.
#include <gmock/gmock.h>
#include <unistd.h>

#include "KemoctlHarness.h"

namespace kemo::kemoctl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Every file below root, by its path relative to root, with its bytes.
std::map<std::string, std::string> TreeOf(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        // Folders get a marker in place of bytes, so an empty or missing folder also makes two
        // trees differ.
        files[relative] = entry.is_directory() ? "<folder>" : ReadBytes(entry.path());
    }
    return files;
}

class BatchTest : public KemoctlTest {
protected:
    // pc/album: two files and a folder with a file of many chunks.
    void MakeAlbum() {
        // Creates album and live together. The three files add up to 1000 + 70001 + 200000 =
        // 271001 bytes, the total the summaries name.
        fs::create_directories(Pc("album") / "live");
        WriteBytes(Pc("album") / "a.wav", PatternBytes(1'000, 1));
        WriteBytes(Pc("album") / "b.wav", PatternBytes(70'001, 2));
        WriteBytes(Pc("album") / "live" / "c.wav", PatternBytes(200'000, 3));
    }
};

TEST_F(BatchTest, AFolderGoesAndComesBackWholeWithRecursive) {
    MakeAlbum();

    const ToolRun put = Program({"put", "-r", Pc("album").string(), "C:\\"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(put.out, "");
    EXPECT_THAT(put.ErrLines(), ElementsAre("kemoctl: put: 3 files sent (271001 bytes)"));
    EXPECT_EQ(TreeOf(AreaC() / "album"), TreeOf(Pc("album")));

    fs::create_directory(Pc("back"));
    const ToolRun get = Program({"get", "--recursive", "C:\\album", Pc("back").string()});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_THAT(get.ErrLines(), ElementsAre("kemoctl: get: 3 files received (271001 bytes)"));
    EXPECT_EQ(TreeOf(Pc("back") / "album"), TreeOf(Pc("album")));
    EXPECT_THAT(EntryNames(Pc("back")), ElementsAre("album")) << "no temporary file was left";
}

// The refusal covers the whole call: a.wav, b.wav and live/c.wav are there already, and so d.wav,
// which is new, is not sent either. The next two runs repeat the call with each option in turn,
// and their order matters: skipping adds d.wav and keeps the old a.wav, which replacing then
// overwrites.
TEST_F(BatchTest, ASecondPutIsRefusedWithNothingChangedUnlessTold) {
    MakeAlbum();
    ASSERT_EQ(Program({"put", "-r", Pc("album").string(), "C:\\"}).status, 0);
    const auto before = TreeOf(AreaC());
    WriteBytes(Pc("album") / "a.wav", "a newer a");
    WriteBytes(Pc("album") / "live" / "d.wav", "a new d");
    const fs::path trace = Pc("trace.txt");

    const ToolRun refused =
        Program({"--trace", trace.string(), "put", "-r", Pc("album").string(), "C:\\"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.ErrLines(),
                ElementsAre("kemoctl: put: already there: 'C:\\album\\a.wav' and 2 more; nothing "
                            "was copied (--replace replaces, --skip-existing keeps)"));
    EXPECT_EQ(TreeOf(AreaC()), before);
    // Listings only: no download start (command word 0xCD750187) went out.
    EXPECT_THAT(ReadBytes(trace), HasSubstr("> 64 830175cd"));
    // The trace shows the command word low byte first, so 0xCD750187 reads 870175cd. The match
    // above proves that the trace was written; on an empty one this check would pass for nothing.
    EXPECT_THAT(ReadBytes(trace), Not(HasSubstr("> 64 870175cd")));

    const ToolRun skipped = Program({"put", "-r", "--skip-existing", Pc("album").string(), "C:\\"});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    // The 7 bytes are those of d.wav. The newer a.wav on the PC counts among the three kept, since
    // an existing target is enough to skip a file.
    EXPECT_THAT(skipped.ErrLines(),
                ElementsAre("kemoctl: put: 1 file sent (7 bytes), 3 files already there kept"));
    EXPECT_EQ(ReadBytes(AreaC() / "album" / "a.wav"), PatternBytes(1'000, 1));
    EXPECT_EQ(ReadBytes(AreaC() / "album" / "live" / "d.wav"), "a new d");

    const ToolRun replaced = Program({"put", "-r", "--replace", Pc("album").string(), "C:\\"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(TreeOf(AreaC() / "album"), TreeOf(Pc("album")));
}

TEST_F(BatchTest, SeveralFilesGoIntoOneFolderBothWays) {
    // Made beforehand because a put does not create a missing target folder.
    fs::create_directory(AreaD() / "VOICE");
    WriteBytes(Pc("one.wav"), "first");
    WriteBytes(Pc("two.wav"), PatternBytes(40'000, 9));

    const ToolRun put =
        Program({"put", Pc("one.wav").string(), Pc("two.wav").string(), "D:\\VOICE"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_THAT(EntryNames(AreaD() / "VOICE"), ElementsAre("one.wav", "two.wav"));
    EXPECT_EQ(ReadBytes(AreaD() / "VOICE" / "two.wav"), PatternBytes(40'000, 9));

    fs::create_directory(Pc("back"));
    const ToolRun get =
        Program({"get", "D:\\VOICE\\one.wav", "D:\\VOICE\\two.wav", Pc("back").string()});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(ReadBytes(Pc("back") / "one.wav"), "first");
    EXPECT_EQ(ReadBytes(Pc("back") / "two.wav"), PatternBytes(40'000, 9));
}

// One file and an existing folder, as a file dropped on a folder in the window.
TEST_F(BatchTest, OneFileGoesIntoANamedFolderBothWays) {
    fs::create_directory(AreaC() / "VOICE");
    WriteBytes(Pc("memo.wav"), "memo");

    // The target is an existing folder, so the file goes inside it under its own name instead of
    // being stored as VOICE.
    const ToolRun put = Program({"put", Pc("memo.wav").string(), "C:\\VOICE"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(ReadBytes(AreaC() / "VOICE" / "memo.wav"), "memo");

    fs::create_directory(Pc("back"));
    const ToolRun get = Program({"get", "C:\\VOICE\\memo.wav", Pc("back").string()});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(ReadBytes(Pc("back") / "memo.wav"), "memo");
}

// Here the target names the file itself, not a folder. The three runs build on one another: the
// PC's file has to survive the refusal and the skip before the last run replaces it. A skip that
// copies nothing still counts as success, with status 0.
TEST_F(BatchTest, AGetOverAnExistingPcFileIsRefusedUnlessTold) {
    WriteBytes(AreaC() / "A.WAV", "the recorder's");
    WriteBytes(Pc("a.wav"), "the PC's");

    const ToolRun refused = Program({"get", "C:\\A.WAV", Pc("a.wav").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.ErrLines(),
                ElementsAre("kemoctl: get: already there: '" + Pc("a.wav").string() +
                            "'; nothing was copied (--replace replaces, --skip-existing keeps)"));
    EXPECT_EQ(ReadBytes(Pc("a.wav")), "the PC's");

    const ToolRun kept = Program({"get", "--skip-existing", "C:\\A.WAV", Pc("a.wav").string()});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(ReadBytes(Pc("a.wav")), "the PC's");

    const ToolRun replaced = Program({"get", "--replace", "C:\\A.WAV", Pc("a.wav").string()});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(ReadBytes(Pc("a.wav")), "the recorder's");
}

// What cannot go is named at the end; everything else goes.
TEST_F(BatchTest, WhatCannotGoIsLeftOutAndNamed) {
    MakeAlbum();
    WriteBytes(Pc("album") / "empty.wav", "");
    // The link's target is relative to the folder the link is in, so it points at the real a.wav.
    // It is left out for being a link, not for being broken.
    ASSERT_EQ(::symlink("a.wav", (Pc("album") / "link.wav").c_str()), 0);
    fs::create_directory(Pc("other"));
    WriteBytes(Pc("loose.wav"), "loose");

    // Without -r both folders are left out, named in the order of the arguments, while the loose
    // file between them is sent. The status is 1 all the same, so a caller can tell that something
    // is missing.
    const ToolRun run = Program(
        {"put", Pc("other").string(), Pc("loose.wav").string(), Pc("album").string(), "C:\\"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: put: left out '" + Pc("other").string() +
                                                "': a folder (-r copies folders)",
                                            "kemoctl: put: left out '" + Pc("album").string() +
                                                "': a folder (-r copies folders)",
                                            "kemoctl: put: 1 file sent (5 bytes), 2 left out"));
    EXPECT_THAT(EntryNames(AreaC()), ElementsAre("loose.wav"));

    const ToolRun recursive = Program({"put", "-r", Pc("album").string(), "C:\\"});
    EXPECT_EQ(recursive.status, 1);
    // The two files left out do not stop the rest: the three files of the album go, and the total
    // of 271001 bytes counts only those.
    EXPECT_THAT(recursive.ErrLines(),
                ElementsAre("kemoctl: put: left out '" + (Pc("album") / "empty.wav").string() +
                                "': empty; the recorder cannot store an empty file",
                            "kemoctl: put: left out '" + (Pc("album") / "link.wav").string() +
                                "': a link; a folder copy never follows links",
                            "kemoctl: put: 3 files sent (271001 bytes), 2 left out"));
    EXPECT_THAT(EntryNames(AreaC() / "album"), ElementsAre("a.wav", "b.wav", "live"));
}

// Both would be stored as the same 38-character name: the second would take the first's place.
TEST_F(BatchTest, TwoFilesThatCutToOneNameAreRefusedBeforeAnythingGoes) {
    // Each name is 40 letters, one digit and .wav, 45 characters in all. Stored names keep the
    // extension and cut the stem, so 34 letters and .wav make 38, and the digit that tells the two
    // apart is lost.
    const std::string base(40, 'n');
    WriteBytes(Pc(base + "1.wav"), "one");
    WriteBytes(Pc(base + "2.wav"), "two");

    const ToolRun run =
        Program({"put", Pc(base + "1.wav").string(), Pc(base + "2.wav").string(), "C:\\"});

    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr("would both be stored as 'C:\\" + std::string(34, 'n') +
                                   ".wav'; nothing was copied"));
    // The recorder was empty, so the clash is between the files of the call itself, and not even
    // the first of them is sent.
    EXPECT_THAT(EntryNames(AreaC()), IsEmpty());
}

TEST_F(BatchTest, EachFileHasItsOwnProgressLineOnATerminal) {
    WriteBytes(Pc("one.wav"), PatternBytes(50'000, 1));
    WriteBytes(Pc("two.wav"), PatternBytes(50'000, 2));

    const ToolRun run = Emulated({"put", Pc("one.wav").string(), Pc("two.wav").string(), "C:\\"},
                                 /*stderrIsTerminal=*/true);

    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 3u) << run.err;
    // A carriage return redraws the bar in place, so one line of output holds all the states of
    // one file, from its first drawing to 100%. The line ends before the next file begins, which
    // is why two.wav must not appear in it.
    EXPECT_THAT(lines[0], HasSubstr("\r1/2 C:\\one.wav ["));
    EXPECT_THAT(lines[0], HasSubstr("100% 50000/50000 bytes"));
    EXPECT_THAT(lines[0], Not(HasSubstr("two.wav")));
    EXPECT_THAT(lines[1], HasSubstr("\r2/2 C:\\two.wav ["));
    EXPECT_EQ(lines[2], "kemoctl: put: 2 files sent (100000 bytes)");

    // The files are there from the first run, so without --replace this run would be refused.
    // Quiet drops the summary as well as the progress lines, even on a terminal.
    const ToolRun quiet =
        Emulated({"-q", "--replace", "put", Pc("one.wav").string(), Pc("two.wav").string(), "C:\\"},
                 /*stderrIsTerminal=*/true);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
}

// A missing target folder is an error, not a folder to create. The recorder's root stays empty, so
// nothing was put one level up either.
TEST_F(BatchTest, PutIntoAFolderThatIsNotThereSendsNothing) {
    MakeAlbum();

    const ToolRun run = Program({"put", "-r", Pc("album").string(), "C:\\NOPE"});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: put: no such folder on the recorder: "
                                            "C:\\NOPE (result 5, status 5)"));
    EXPECT_THAT(EntryNames(AreaC()), IsEmpty());
}

TEST_F(BatchTest, GetIntoAFolderThatIsNotThereFailsBeforeAsking) {
    WriteBytes(AreaC() / "A.WAV", "a");
    WriteBytes(AreaC() / "B.WAV", "b");

    // With two sources the target can only be a folder, so a missing one cannot be taken as a new
    // file name. It is not created either.
    const ToolRun run = Program({"get", "C:\\A.WAV", "C:\\B.WAV", Pc("missing").string()});

    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.ErrLines(), ElementsAre("kemoctl: get: '" + Pc("missing").string() +
                                            "': no such folder on the PC"));
    EXPECT_FALSE(fs::exists(Pc("missing")));
}

}  // namespace
}  // namespace kemo::kemoctl::test
