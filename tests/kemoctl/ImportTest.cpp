// SPDX-License-Identifier: MIT
// kemoctl import through the real binary: new recordings come to the PC with their dates,
// once, never over a PC file, and a cable pulled on the way leaves nothing half done.
#include <sys/stat.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

#include "KemoctlHarness.h"
#include "tests/support/RunProcess.h"

namespace kemo::kemoctl::test {
namespace {

using kemo::test::HoldsBytes;
using kemo::test::ProcessRun;
using kemo::test::SetLocalModificationTime;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every test gets a home of its own, so that records and default folders are its own too.
class ImportTest : public KemoctlTest {
protected:
    // The base fixture is built first, so PcFolder() can already be asked; the home becomes its
    // sibling, outside the PC folder itself. Setting the XDG variables as well as HOME matters:
    // values inherited from the real user would otherwise win over the defaults below HOME and let
    // a test touch real records or settings.
    ImportTest() : m_home(PcFolder().parent_path() / "home") {
        fs::create_directories(m_home);
        Keep("HOME", m_home);
        Keep("XDG_DATA_HOME", m_home / "data");
        Keep("XDG_CONFIG_HOME", m_home / "config");
    }
    // Puts back the environment of the test process, which later tests in the same run share. A
    // variable that was unset before is unset again, since an empty value is not the same as none.
    ~ImportTest() override {
        // Restores in the order of saving, which is right only while a name is kept once: a second
        // Keep("HOME", ...) would save the test's own value and put that back last.
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    fs::path Home() const { return m_home; }
    fs::path Destination() const { return m_home / "imported"; }
    // Follows from the XDG_DATA_HOME set in the constructor. Tests remove this folder to make the
    // program forget earlier imports, so that the same recording counts as new again.
    fs::path RecordFolder() const { return m_home / "data" / "kemo" / "imports"; }

    // A recording on the recorder, e.g. Record("D", "VOICE\\2007\\A.WAV", bytes), dated.
    void Record(const std::string& area, const std::string& path, const std::string& bytes,
                int day = 17) {
        // Tests name recordings the way the recorder and the program's output do, with
        // backslashes; the emulated areas are PC folders, so "VOICE\\2007\\A.WAV" becomes
        // VOICE/2007/A.WAV.
        std::string native = path;
        std::replace(native.begin(), native.end(), '\\', '/');
        // Anything but "C" lands in area D, a mistyped area too.
        const fs::path file = (area == "C" ? AreaC() : AreaD()) / native;
        WriteBytes(file, bytes);
        // Dated after the bytes are written, because writing sets the modification time to now.
        SetLocalModificationTime(file, 2007, 7, day, 9, 5, 3);
    }

    ProcessRun Import(std::vector<std::string> arguments,
                      const std::optional<std::string>& input = std::nullopt) {
        // The global options stand before the command word; what the test passes follows it, so
        // the arguments are read as options and folders of import.
        std::vector<std::string> argv{KEMO_TEST_KEMOCTL, "--emulated", RecorderRoot().string(),
                                      "--codepage",      "1252",       "import"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return kemo::test::RunProcess(argv, input);
    }
    // The usual run: into Destination().
    ProcessRun ImportHere(std::vector<std::string> more = {}) {
        // Goes in front of the test's own arguments: {"--notify"} becomes --to, the folder,
        // --notify. The vector is a copy, so the caller's list stays as it was.
        more.insert(more.begin(), {"--to", Destination().string()});
        return Import(more);
    }

    // Every file below the folder, relative, hidden ones too.
    static std::vector<std::string> FilesBelow(const fs::path& folder) {
        std::vector<std::string> files;
        // Taken by the iterator's constructor and by increment, so a folder that does not exist
        // gives an empty list instead of an exception. A walk that fails on the way ends with the
        // files found so far.
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            // Folders are left out, so an empty one that stays behind does not show in the
            // comparisons.
            if (it->is_regular_file()) {
                files.push_back(fs::relative(it->path(), folder).string());
            }
        }
        // Directory order is unspecified; sorting by bytes gives the tests a fixed one, in which
        // "D/2007/A.WAV" comes before "D/B.WAV" because '2' sorts before 'B'.
        std::sort(files.begin(), files.end());
        return files;
    }

    static std::time_t ModificationTime(const fs::path& file) {
        // Zeroed so that a failed stat returns 0 and not an undefined value. The check is an
        // EXPECT because a function that returns a value cannot use ASSERT.
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
        return st.st_mtime;
    }

private:
    void Keep(const std::string& name, const fs::path& value) {
        // The pointer may stop being valid once the variable is set again, so its text is copied
        // into m_saved before setenv runs.
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path m_home;
    // Names with their former values; nullopt marks a variable that was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(ImportTest, BringsEveryRecordingOfBothRecordingFoldersByteForByteWithItsDate) {
    // Sizes, patterns and days all differ, so a copy with another recording's bytes or date fails
    // the checks below.
    Record("C", "VOICE\\MEMO1.WAV", PatternBytes(5'000, 1), 1);
    Record("D", "VOICE\\2007\\A.WAV", PatternBytes(70'000, 2), 2);
    Record("D", "VOICE\\B.WAV", PatternBytes(3'000, 3), 3);
    // Lies outside VOICE, so it must appear neither in the output nor among the imported files.
    WriteBytes(AreaD() / "MP3" / "song.mp3", PatternBytes(1'000, 4));

    const ProcessRun run = ImportHere();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string to = Destination().string();
    // Area C comes before D, and the files of a folder before those of its subfolders. The VOICE
    // part is dropped from the PC path while the area letter and subfolders stay. The total is
    // 5,000 + 70,000 + 3,000 = 78,000 bytes, which is 76 KB of 1,024 bytes, rounded down.
    EXPECT_THAT(SplitLines(run.out),
                ElementsAre("C:\\VOICE\\MEMO1.WAV -> " + to + "/C/MEMO1.WAV",
                            "D:\\VOICE\\B.WAV -> " + to + "/D/B.WAV",
                            "D:\\VOICE\\2007\\A.WAV -> " + to + "/D/2007/A.WAV",
                            "3 new recordings, 76 KB, imported to " + to));
    EXPECT_EQ(FilesBelow(Destination()),
              (std::vector<std::string>{"C/MEMO1.WAV", "D/2007/A.WAV", "D/B.WAV"}));
    EXPECT_TRUE(HoldsBytes(Destination() / "C/MEMO1.WAV", PatternBytes(5'000, 1)));
    EXPECT_TRUE(HoldsBytes(Destination() / "D/2007/A.WAV", PatternBytes(70'000, 2)));
    EXPECT_TRUE(HoldsBytes(Destination() / "D/B.WAV", PatternBytes(3'000, 3)));
    const std::pair<const char*, fs::path> dated[] = {
        {"C/MEMO1.WAV", AreaC() / "VOICE/MEMO1.WAV"},
        {"D/2007/A.WAV", AreaD() / "VOICE/2007/A.WAV"},
        {"D/B.WAV", AreaD() / "VOICE/B.WAV"},
    };
    // Compared with the files on the recorder and not with a written-out time, so the result does
    // not hang on the time zone of the machine.
    for (const auto& [copy, original] : dated) {
        EXPECT_EQ(ModificationTime(Destination() / copy), ModificationTime(original)) << copy;
    }
    EXPECT_EQ(EntryNames(AreaD() / "VOICE" / "2007"), std::vector<std::string>{"A.WAV"})
        << "the recorder keeps its recordings";
}

TEST_F(ImportTest, ASecondImportBringsNothingEvenWhenThePcCopiesAreGone) {
    Record("D", "VOICE\\A.WAV", PatternBytes(2'000, 1));
    Record("D", "VOICE\\B.WAV", PatternBytes(2'000, 2));
    ASSERT_EQ(ImportHere().status, 0);
    // One copy is deleted and the other moved out of the folder. Looking into the destination
    // would find both missing; only the program's own record can tell that they were brought
    // before.
    fs::remove(Destination() / "D" / "A.WAV");
    fs::rename(Destination() / "D" / "B.WAV", Home() / "moved.wav");

    const ProcessRun run = ImportHere();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(SplitLines(run.out),
                ElementsAre("0 new recordings, 0 byte, imported to " + Destination().string()));
    // Neither file has come back, under its old name or a numbered one.
    EXPECT_TRUE(FilesBelow(Destination()).empty());
}

TEST_F(ImportTest, ANewRecordingIsTheOnlyOneTheNextImportBrings) {
    Record("D", "VOICE\\A.WAV", PatternBytes(2'000, 1));
    ASSERT_EQ(ImportHere().status, 0);
    // Sits in a subfolder that did not exist at the first import, so the folders have to be walked
    // afresh.
    Record("D", "VOICE\\2008\\C.WAV", PatternBytes(1'500, 3));
    // The same name as before with other contents is another recording.
    Record("D", "VOICE\\A.WAV", PatternBytes(2'500, 4), 20);

    const ProcessRun run = ImportHere();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string to = Destination().string();
    // The first A.WAV is still on the PC, so the changed one gets the name "A (2).WAV". The total
    // is 2,500 + 1,500 = 4,000 bytes, just under 4 KB, and shows as 3 KB because it is rounded
    // down.
    EXPECT_THAT(SplitLines(run.out),
                ElementsAre("D:\\VOICE\\A.WAV -> " + to + "/D/A (2).WAV",
                            "D:\\VOICE\\2008\\C.WAV -> " + to + "/D/2008/C.WAV",
                            "2 new recordings, 3 KB, imported to " + to));
    EXPECT_TRUE(HoldsBytes(Destination() / "D/A.WAV", PatternBytes(2'000, 1)));
    EXPECT_TRUE(HoldsBytes(Destination() / "D/A (2).WAV", PatternBytes(2'500, 4)));
    EXPECT_TRUE(HoldsBytes(Destination() / "D/2008/C.WAV", PatternBytes(1'500, 3)));
}

TEST_F(ImportTest, ANameClashKeepsThePcFileAndGivesTheRecordingANumberedName) {
    Record("D", "VOICE\\NOTE.WAV", PatternBytes(4'000, 1));
    // Both the plain name and the first numbered one are taken, so the search has to go on to
    // "NOTE (3).WAV"; numbering starts at 2.
    WriteBytes(Destination() / "D" / "NOTE.WAV", "the user's own file");
    WriteBytes(Destination() / "D" / "NOTE (2).WAV", "another of the user's");

    const ProcessRun run = ImportHere();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(Destination() / "D" / "NOTE.WAV"), "the user's own file");
    EXPECT_EQ(ReadBytes(Destination() / "D" / "NOTE (2).WAV"), "another of the user's");
    EXPECT_TRUE(HoldsBytes(Destination() / "D" / "NOTE (3).WAV", PatternBytes(4'000, 1)));
}

TEST_F(ImportTest, DeleteAfterYesDeletesExactlyTheRecordingsImportedInThisRun) {
    Record("D", "VOICE\\OLD.WAV", PatternBytes(1'000, 1));
    ASSERT_EQ(ImportHere().status, 0);
    // With its PC copy gone, the recorder holds the last copy of OLD.WAV. It was imported in an
    // earlier run, so this run must not delete it, although the record lists it as imported.
    fs::remove(Destination() / "D" / "OLD.WAV");
    Record("D", "VOICE\\NEW1.WAV", PatternBytes(1'000, 2));
    Record("D", "VOICE\\SUB\\NEW2.WAV", PatternBytes(1'000, 3));

    const ProcessRun run = ImportHere({"--delete-after", "--yes"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A superset, because the import lines and the summary are printed to stdout too.
    EXPECT_THAT(SplitLines(run.out),
                ::testing::IsSupersetOf(std::vector<std::string>{
                    "deleted D:\\VOICE\\NEW1.WAV", "deleted D:\\VOICE\\SUB\\NEW2.WAV"}));
    // Only recordings are deleted: the folder SUB stays on the recorder, empty.
    EXPECT_EQ(EntryNames(AreaD() / "VOICE"), (std::vector<std::string>{"OLD.WAV", "SUB"}));
    EXPECT_TRUE(EntryNames(AreaD() / "VOICE" / "SUB").empty());
    EXPECT_TRUE(HoldsBytes(Destination() / "D/NEW1.WAV", PatternBytes(1'000, 2)));
    EXPECT_TRUE(HoldsBytes(Destination() / "D/SUB/NEW2.WAV", PatternBytes(1'000, 3)));
}

TEST_F(ImportTest, DeleteAfterAsksFirstAndOnlyYesDeletes) {
    struct Case {
        const char* answer;
        bool deleted;
    };
    // The empty answer is input that ends at once, and must count as no, like "n". The case that
    // deletes comes last, but every round writes A.WAV anew in any case.
    for (const Case& c : {Case{"", false}, Case{"n\n", false}, Case{"y\n", true}}) {
        SCOPED_TRACE(std::string("answer '") + c.answer + "'");
        // Without this the second round would find A.WAV already imported, have nothing new to
        // delete and ask no question. Copies from earlier rounds stay in the destination; the
        // checks here do not look at them.
        fs::remove_all(RecordFolder());
        Record("D", "VOICE\\A.WAV", PatternBytes(1'000, 1));
        const ProcessRun run =
            Import({"--to", Destination().string(), "--delete-after"}, std::string(c.answer));
        // Declining the deletion is no failure: the import itself succeeded.
        ASSERT_EQ(run.status, 0) << run.err;
        // The question goes to stderr, which keeps stdout to the list of what was done.
        EXPECT_THAT(run.err, HasSubstr("Delete the 1 recording imported now from the recorder? "
                                       "[y/N]"));
        EXPECT_EQ(fs::exists(AreaD() / "VOICE" / "A.WAV"), !c.deleted);
    }
}

TEST_F(ImportTest, ACablePulledMidImportLeavesNoPartialFileAndTheNextImportCompletesIt) {
    Record("D", "VOICE\\A.WAV", PatternBytes(60'000, 1));
    Record("D", "VOICE\\B.WAV", PatternBytes(400'000, 2));
    Record("D", "VOICE\\C.WAV", PatternBytes(10'000, 3));
    // Saved before the fault is added, so that writing it back later removes the fault and keeps
    // the other settings.
    const std::string quick = ReadBytes(RecorderRoot() / "recorder.ini");
    // A.WAV and the listings take well under 150,000 bytes; B.WAV is cut on its way.
    AppendRecorderIni("[Faults]\nUnplugAfterBytes=150000\n");

    // A.WAV takes 60,000 bytes of the 150,000 before the cut. B.WAV would bring the sum to
    // 460,000, so it breaks off partway and C.WAV is never reached.
    const ProcessRun pulled = ImportHere();
    EXPECT_EQ(pulled.status, 1);
    // Exactly one line, naming the recording that broke off; C.WAV gets no error of its own.
    EXPECT_THAT(pulled.ErrLines(), ElementsAre(HasSubstr("'D:\\VOICE\\B.WAV'")));
    // FilesBelow lists hidden files as well, so a temporary file left from B.WAV would fail this
    // check.
    EXPECT_EQ(FilesBelow(Destination()), std::vector<std::string>{"D/A.WAV"});
    EXPECT_TRUE(HoldsBytes(Destination() / "D/A.WAV", PatternBytes(60'000, 1)));

    WriteBytes(RecorderRoot() / "recorder.ini", quick);  // plugged in again
    const ProcessRun again = ImportHere();
    ASSERT_EQ(again.status, 0) << again.err;
    const std::string to = Destination().string();
    // A.WAV is missing from the list because its import was recorded although that run failed as a
    // whole. B.WAV starts again from its first byte: 400,000 + 10,000 = 410,000 bytes are 400 KB,
    // rounded down.
    EXPECT_THAT(SplitLines(again.out), ElementsAre("D:\\VOICE\\B.WAV -> " + to + "/D/B.WAV",
                                                   "D:\\VOICE\\C.WAV -> " + to + "/D/C.WAV",
                                                   "2 new recordings, 400 KB, imported to " + to));
    EXPECT_EQ(FilesBelow(Destination()),
              (std::vector<std::string>{"D/A.WAV", "D/B.WAV", "D/C.WAV"}));
    EXPECT_TRUE(HoldsBytes(Destination() / "D/B.WAV", PatternBytes(400'000, 2)));
}

TEST_F(ImportTest, DryRunListsWhatWouldComeAndChangesNothing) {
    Record("D", "VOICE\\A.WAV", PatternBytes(2'048, 1));
    // Makes the dry run settle a name clash too, so that it has to foretell the numbered name.
    WriteBytes(Destination() / "D" / "A.WAV", "mine");

    // Even with deletion asked for and confirmed in advance, a dry run must leave the recorder
    // alone.
    const ProcessRun dry = ImportHere({"--dry-run", "--delete-after", "--yes"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    const std::string to = Destination().string();
    EXPECT_THAT(SplitLines(dry.out),
                ElementsAre("D:\\VOICE\\A.WAV -> " + to + "/D/A (2).WAV",
                            "1 new recording, 2 KB, would be imported to " + to));
    EXPECT_EQ(FilesBelow(Destination()), std::vector<std::string>{"D/A.WAV"});
    // A dry run that wrote a record would make the real import below skip the recording.
    EXPECT_FALSE(fs::exists(RecordFolder()));
    EXPECT_TRUE(fs::exists(AreaD() / "VOICE" / "A.WAV"));
    // The real import then uses the very name the dry run announced.
    EXPECT_EQ(ImportHere().status, 0);
    EXPECT_TRUE(HoldsBytes(Destination() / "D" / "A (2).WAV", PatternBytes(2'048, 1)));
}

TEST_F(ImportTest, WithoutToTheRecordingsGoToTheConfiguredOrTheMusicFolder) {
    struct Case {
        const char* name;
        const char* userDirs;  // user-dirs.dirs, or null
        const char* settings;  // kemo/import.ini, or null
        const char* expected;  // below home
    };
    // From the weakest source to the strongest: the built-in Music folder, the user's music
    // folder, then the import settings, which win when both files exist. "Recordings" is added
    // below a music folder but not to a configured one, and a relative configured folder is taken
    // from the home.
    const Case cases[] = {
        {"no user dirs", nullptr, nullptr, "Music/Recordings"},
        {"music folder", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", nullptr, "Tunes/Recordings"},
        {"configured", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", "[Import]\nFolder=Voice memos\n",
         "Voice memos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records and settings are cleared every round: an old record would stop the recording
        // from coming again, and an old file would decide the folder for the next case.
        fs::remove_all(RecordFolder());
        fs::remove_all(Home() / "config");
        if (c.userDirs) {
            WriteBytes(Home() / "config" / "user-dirs.dirs", c.userDirs);
        }
        if (c.settings) {
            WriteBytes(Home() / "config" / "kemo" / "import.ini", c.settings);
        }
        Record("D", "VOICE\\A.WAV", PatternBytes(100, 1));
        const ProcessRun run = Import({});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(HoldsBytes(Home() / c.expected / "D" / "A.WAV", PatternBytes(100, 1)));
    }
}

TEST_F(ImportTest, ANamedFolderIsImportedAndOneTheRecorderLacksIsAFailure) {
    WriteBytes(AreaD() / "MEMOS" / "X.WAV", PatternBytes(100, 1));
    WriteBytes(AreaD() / "MEMOS" / "OLD" / "Y.WAV", PatternBytes(100, 2));
    // A folder named twice, and one inside it, bring each recording once.
    const ProcessRun named = ImportHere({"D:\\MEMOS", "D:\\MEMOS\\OLD", "D:\\MEMOS"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(FilesBelow(Destination()), (std::vector<std::string>{"D/OLD/Y.WAV", "D/X.WAV"}));
    EXPECT_TRUE(HoldsBytes(Destination() / "D" / "X.WAV", PatternBytes(100, 1)));

    const ProcessRun missing = ImportHere({"D:\\NOWHERE"});
    EXPECT_EQ(missing.status, 1);
    // The message gives the folder with a closing backslash, although the argument had none.
    EXPECT_THAT(missing.ErrLines(),
                ElementsAre(HasSubstr("no such folder on the recorder: D:\\NOWHERE\\ ")));
}

TEST_F(ImportTest, WrongOptionsAreUsageErrors) {
    // In turn: --yes without --delete-after, an unknown option, --to without its folder, and a
    // value for an option that takes none. Status 2 sets these apart from the 1 of an import that
    // fails.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--yes"}, {"--bogus"}, {"--to"}, {"--dry-run=1"}}) {
        SCOPED_TRACE(arguments.front());
        const ProcessRun run = Import(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr("usage: kemoctl [options] import"));
    }
}

TEST_F(ImportTest, NotifyShowsTheCountAndItsActionOpensTheFolder) {
    // Stand-ins for the desktop's tools: each writes what it was asked; the notification's
    // user chooses its action.
    const fs::path bin = Home() / "bin";
    // Prints "open" on stdout, which is how the chosen action gets back to the program. The
    // arguments go to a file below HOME, which is this test's own home.
    WriteBytes(bin / "notify-send",
               "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/notified\"\necho open\n");
    WriteBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/opened\"\n");
    // Written files are not executable by themselves, and a search through PATH passes over those
    // that are not.
    fs::permissions(bin / "notify-send", fs::perms::owner_all);
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Copied before PATH changes. PATH is not among the variables the fixture restores, so the
    // test puts it back right after the run, before an ASSERT could leave the function.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    Record("D", "VOICE\\A.WAV", PatternBytes(100, 1));
    Record("D", "VOICE\\B.WAV", PatternBytes(100, 2));

    const ProcessRun run = ImportHere({"--notify"});
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(run.status, 0) << run.err;
    // A superset, since the notification's options are among the arguments too.
    EXPECT_THAT(SplitLines(ReadBytes(Home() / "notified")),
                ::testing::IsSupersetOf(
                    std::vector<std::string>{"2 new recordings imported", Destination().string()}));
    // Equality shows that the folder was the one argument given to xdg-open.
    EXPECT_EQ(ReadBytes(Home() / "opened"), Destination().string() + "\n");
}

}  // namespace
}  // namespace kemo::kemoctl::test
