// SPDX-License-Identifier: MIT
// Before a transfer overwrites a file of the same name, the user is asked, once per such file
// until Replace all: what each answer leaves on the recorder's disk and on the PC. A folder
// (or anything else but a file) of the same name is never offered: the file is left out.
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>

#include <QTreeView>

#include "ShellHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "app/windows/TransferProgressDlg.h"
#include "devicepane/DeviceListView.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

// For memo.wav this gives 'memo.wav' ETC/IDS_REPLACE_THE_FILE. Only the quoted part passes through
// arg(), so a percent sign in the second part would stay as it is. Names have to be Latin-1.
QString Question(const char* name) {
    return QStringLiteral("'%1' ").arg(QLatin1String(name)) +
           QStringLiteral("ETC/IDS_REPLACE_THE_FILE");
}

// The whole box a replace question has to be. Tests compare complete lists of boxes, so a wrong
// caption, icon or set of buttons fails just like a wrong text.
Box ReplaceBox(const char* name) {
    return {QStringLiteral("MESSAGE_CAPTION/IDS_REPLACE_FILE"), Question(name), BoxIcon::Question,
            BoxButtons::ReplaceSkip};
}

// Drives both directions the way the window does: show the PC folder, select in a list, send the
// command, run the scheduler. Download goes from the PC to the recorder, Upload from the recorder
// to the PC. The helpers return void because fatal assertions need that, so callers wrap them in
// ASSERT_NO_FATAL_FAILURE.
class ReplaceQuestionTest : public ShellTest {
protected:
    // The PC folder shown and the named files selected in it; then the download command.
    void Download(const std::vector<QString>& names) {
        // Reading the folder puts the files the test has written into the list; without that there
        // is nothing to select.
        App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
        for (const QString& name : names) {
            Frame().PcListView()->SelectByName(name);
        }
        // Stops here if a name was not listed or an older selection is still there. Otherwise the
        // mistake would surface later as a puzzling list of boxes.
        ASSERT_EQ(Frame().PcListView()->SelectedCount(), static_cast<int>(names.size()));
        Frame().PcListView()->OnCommand(cmd::kFileDownload);
        // Disk and boxes are looked at after this has returned true, when the transfer has had its
        // run.
        ASSERT_TRUE(RunScheduler());
    }
    // Takes its selection from the recorder's list. The PC folder is read here too, because it is
    // where the files arrive.
    void Upload(const std::vector<QString>& names) {
        App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
        for (const QString& name : names) {
            Frame().DeviceListView()->SelectByName(name);
        }
        // A second Upload in the same test has to clear the recorder's selection first, or the old
        // names are counted too.
        ASSERT_EQ(Frame().DeviceListView()->SelectedCount(), static_cast<int>(names.size()));
        Frame().DeviceListView()->OnCommand(cmd::kFileUpload);
        ASSERT_TRUE(RunScheduler());
    }
};

TEST_F(ReplaceQuestionTest, SkipLeavesTheOldRecorderFileAndSendsTheRest) {
    WriteBytes(AreaC() / "memo.wav", "the recorder's own memo");
    const std::string memo = PatternBytes(40'000, 1);
    const std::string fresh = PatternBytes(20'000, 2);
    WriteBytes(Pc("memo.wav"), memo);
    WriteBytes(Pc("fresh.wav"), fresh);
    ASSERT_NO_FATAL_FAILURE(Start());
    // One answer for the one question expected.
    AnswerBoxes({BoxAnswer::Skip});

    ASSERT_NO_FATAL_FAILURE(Download({QStringLiteral("memo.wav"), QStringLiteral("fresh.wav")}));
    // Comparing the whole list also shows that fresh.wav raised no question and that a skipped
    // file gets no notice at the end.
    EXPECT_EQ(Boxes(), std::vector<Box>{ReplaceBox("memo.wav")}) << "only the file that is there";
    EXPECT_EQ(ReadBytes(AreaC() / "memo.wav"), "the recorder's own memo");
    EXPECT_TRUE(HoldsBytes(AreaC() / "fresh.wav", fresh));
    // Back to idle, which the frame needs before it allows the next device command.
    EXPECT_EQ(Frame().m_bIdle, 1);
}

// The same rule in the other direction: here the copy at risk is the one on the PC.
TEST_F(ReplaceQuestionTest, SkipLeavesTheOldPcFile) {
    WriteBytes(AreaC() / "memo.wav", PatternBytes(30'000, 3));
    const std::string other = PatternBytes(10'000, 4);
    WriteBytes(AreaC() / "other.wav", other);
    WriteBytes(Pc("memo.wav"), "the user's edited copy");
    ASSERT_NO_FATAL_FAILURE(Start());
    AnswerBoxes({BoxAnswer::Skip});

    ASSERT_NO_FATAL_FAILURE(Upload({QStringLiteral("memo.wav"), QStringLiteral("other.wav")}));
    EXPECT_EQ(Boxes(), std::vector<Box>{ReplaceBox("memo.wav")});
    EXPECT_EQ(ReadBytes(Pc("memo.wav")), "the user's edited copy");
    EXPECT_TRUE(HoldsBytes(Pc("other.wav"), other));
}

// One way of answering, with the outcome for three files: a.wav and b.wav are on the recorder
// already, c.wav is new.
struct AnswerRow {
    const char* name;
    // Given in the order of the questions, a.wav first.
    std::vector<BoxAnswer> answers;
    int questions;        // how many were asked
    bool firstReplaced;   // a.wav
    bool secondReplaced;  // b.wav
    bool newSent;         // c.wav, which is not on the recorder yet
};

// GoogleTest finds this overload through the namespace of AnswerRow and prints the row's name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const AnswerRow& row, std::ostream* out) {
    *out << row.name;
}

// Adds the row to the fixture, so the parameterised test can use Download and the box helpers.
class ReplaceAnswerTest : public ReplaceQuestionTest,
                          public ::testing::WithParamInterface<AnswerRow> {};

TEST_P(ReplaceAnswerTest, EachAnswerActsOnItsFilesOrTheBatch) {
    const AnswerRow& row = GetParam();
    WriteBytes(AreaC() / "a.wav", "old a");
    WriteBytes(AreaC() / "b.wav", "old b");
    const std::string a = PatternBytes(9'000, 5);
    const std::string b = PatternBytes(8'000, 6);
    const std::string c = PatternBytes(7'000, 7);
    WriteBytes(Pc("a.wav"), a);
    WriteBytes(Pc("b.wav"), b);
    WriteBytes(Pc("c.wav"), c);
    ASSERT_NO_FATAL_FAILURE(Start());
    AnswerBoxes(row.answers);

    ASSERT_NO_FATAL_FAILURE(
        Download({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}));
    // A count is enough here, because the state of the files below shows which answer went to
    // which question.
    EXPECT_EQ(static_cast<int>(Boxes().size()), row.questions);
    const fs::path first = AreaC() / "a.wav";
    if (row.firstReplaced) {
        // Old and new contents differ in length and bytes, so a file written in part passes
        // neither branch.
        EXPECT_TRUE(HoldsBytes(first, a));
    } else {
        EXPECT_EQ(ReadBytes(first), "old a");
    }
    if (row.secondReplaced) {
        EXPECT_TRUE(HoldsBytes(AreaC() / "b.wav", b));
    } else {
        EXPECT_EQ(ReadBytes(AreaC() / "b.wav"), "old b");
    }
    // c.wav raises no question, so its presence tells whether the batch was sent at all.
    EXPECT_EQ(fs::exists(AreaC() / "c.wav"), row.newSent);
    EXPECT_EQ(Frame().m_bIdle, 1);
    // A cancelled batch, too, must leave nothing queued that a later transfer would pick up.
    EXPECT_EQ(Frame().TransferCount(), 0);
}

// CancelAtTheSecond fixes the order of work: a.wav is answered with Replace, b.wav with Cancel,
// and still a.wav keeps "old a". All questions therefore have to be answered before the first file
// is written. The lambda turns the row's name into the test's name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplaceAnswerTest,
    ::testing::Values(
        AnswerRow{"ReplaceThenSkip", {BoxAnswer::Replace, BoxAnswer::Skip}, 2, true, false, true},
        AnswerRow{"SkipThenReplace", {BoxAnswer::Skip, BoxAnswer::Replace}, 2, false, true, true},
        AnswerRow{"ReplaceAllAsksOnce", {BoxAnswer::ReplaceAll}, 1, true, true, true},
        AnswerRow{"SkipAllAsksOnceAndSendsTheNewFile", {BoxAnswer::SkipAll}, 1, false, false, true},
        AnswerRow{"CancelSendsNothing", {BoxAnswer::Cancel}, 1, false, false, false},
        AnswerRow{
            "CancelAtTheSecond", {BoxAnswer::Replace, BoxAnswer::Cancel}, 2, false, false, false}),
    [](const ::testing::TestParamInfo<AnswerRow>& row) { return row.param.name; });

TEST_F(ReplaceQuestionTest, ANameInAnotherLetterCaseIsAskedAbout) {
    // The recorder's file system does not tell a.wav from A.WAV: the new file would replace it.
    WriteBytes(AreaC() / "A.WAV", "old");
    // The question has to use the PC's spelling, a.wav, although the entry in danger is A.WAV.
    WriteBytes(Pc("a.wav"), PatternBytes(3'000, 10));
    ASSERT_NO_FATAL_FAILURE(Start());
    AnswerBoxes({BoxAnswer::Skip});
    ASSERT_NO_FATAL_FAILURE(Download({QStringLiteral("a.wav")}));
    EXPECT_EQ(Boxes(), std::vector<Box>{ReplaceBox("a.wav")});
    // Where the disk under the test does tell the cases apart, a file sent by mistake would lie
    // beside A.WAV and not replace it. The list of names catches that.
    EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{"A.WAV"});
    EXPECT_EQ(ReadBytes(AreaC() / "A.WAV"), "old");
}

// The typed name has 54 characters and the recorder keeps 38: the stem is cut to 34 and the
// extension stays. A search for the typed name would find nothing, so the clash has to be looked
// up under the cut name.
TEST_F(ReplaceQuestionTest, ALongNameIsAskedAboutTheEntryOfItsCutName) {
    const std::string cut = std::string(34, 'f') + ".bin";
    const std::string typed = std::string(50, 'f') + ".bin";
    WriteBytes(AreaC() / cut, "the recorder's own file");
    WriteBytes(Pc(typed), PatternBytes(5'000, 5));
    ASSERT_NO_FATAL_FAILURE(Start());
    AnswerBoxes({BoxAnswer::Skip});

    ASSERT_NO_FATAL_FAILURE(Download({QString::fromStdString(typed)}));
    // The question shows the cut name, which is the name of the entry that would be lost.
    EXPECT_EQ(Boxes(), std::vector<Box>{ReplaceBox(cut.c_str())});
    EXPECT_EQ(ReadBytes(AreaC() / cut), "the recorder's own file");
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{cut}));
}

// Two files of one download whose names the recorder cuts to one: asked about as what it is,
// before anything is sent, and neither is lost unless the user says so.
struct SameNameRow {
    // Also the name of the generated test, so letters and digits only.
    const char* name;
    BoxAnswer answer;
    int kept;  // 1 the first file holds the name, 2 the second, 0 nothing was sent
    // Whether a notice after the transfer lists the second file as not sent.
    bool secondNamedAtTheEnd;
};

void PrintTo(const SameNameRow& row, std::ostream* out) {
    *out << row.name;
}

class SameNameTest : public ReplaceQuestionTest,
                     public ::testing::WithParamInterface<SameNameRow> {};

// Neither file is on the recorder beforehand; the clash lies between two files of one batch.
TEST_P(SameNameTest, TheQuestionNamesBothFilesAndTheOneNameTheyWouldHave) {
    const SameNameRow& row = GetParam();
    // Both names have 45 characters and differ only in the 41st, the digit after "part". The cut
    // keeps 34 characters of the stem, up to "2026-12-1", so both end as the same name.
    const std::string firstName = "Interview_with_the_mayor_2026-12-18_part1.wav";
    const std::string secondName = "Interview_with_the_mayor_2026-12-18_part2.wav";
    const std::string cut = "Interview_with_the_mayor_2026-12-1.wav";
    // Different lengths and contents, so the file on the recorder shows which of the two it came
    // from.
    const std::string first = PatternBytes(6'000, 6);
    const std::string second = PatternBytes(7'000, 7);
    WriteBytes(Pc(firstName), first);
    WriteBytes(Pc(secondName), second);
    ASSERT_NO_FATAL_FAILURE(Start());
    AnswerBoxes({row.answer});

    ASSERT_NO_FATAL_FAILURE(
        Download({QString::fromStdString(firstName), QString::fromStdString(secondName)}));

    // The three names go in through one arg() call, which replaces all markers in a single pass.
    // With chained calls, a name containing something like %2 would be taken for a marker.
    const Box question{QStringLiteral("MESSAGE_CAPTION/IDS_ONE_NAME_ON_RECORDER"),
                       QStringLiteral("ETC/IDS_TWO_FILES_ONE_NAME\n'%1'\n'%2'\n\n"
                                      "ETC/IDS_NAME_ON_RECORDER '%3'\n\n"
                                      "ETC/IDS_REPLACE_OR_SKIP_SAME_NAME")
                           .arg(QString::fromStdString(firstName),
                                QString::fromStdString(secondName), QString::fromStdString(cut)),
                       BoxIcon::Question, BoxButtons::ReplaceSkip};
    // The order counts: the question comes before the transfer, the notice after it.
    std::vector<Box> expected{question};
    if (row.secondNamedAtTheEnd) {
        expected.push_back({QStringLiteral("MESSAGE_CAPTION/IDS_NOT_SENT"),
                            QStringLiteral("LOADSTRING/IDS_MSG_SKIPPED_SAME_NAME\n") +
                                QString::fromStdString(secondName),
                            BoxIcon::Information});
    }
    EXPECT_EQ(Boxes(), expected);
    // After Cancel the area has to be empty, so not even the first file, which had no rival when
    // its turn came, may have been sent.
    if (row.kept == 0) {
        EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{}) << "nothing was sent";
    } else {
        // One entry, under the cut name; its contents then tell whose it is.
        EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{cut});
        EXPECT_TRUE(HoldsBytes(AreaC() / cut, row.kept == 1 ? first : second));
    }
}

// Skip keeps the first file and names the second in a notice. Replace gives the name to the second
// without a notice, as the user chose that. Cancel sends neither and adds no box.
INSTANTIATE_TEST_SUITE_P(
    Answers, SameNameTest,
    ::testing::Values(SameNameRow{"SkipKeepsTheFirstAndNamesTheSecond", BoxAnswer::Skip, 1, true},
                      SameNameRow{"ReplaceLetsTheSecondTakeTheName", BoxAnswer::Replace, 2, false},
                      SameNameRow{"CancelSendsNothing", BoxAnswer::Cancel, 0, false}),
    [](const ::testing::TestParamInfo<SameNameRow>& row) { return row.param.name; });

// A file of the same name in VOICE must not count: what matters is the folder the file is going
// to. No answer is prepared, because no box is expected.
TEST_F(ReplaceQuestionTest, NewFilesAreSentWithoutAQuestion) {
    const std::string fresh = PatternBytes(5'000, 8);
    WriteBytes(Pc("fresh.wav"), fresh);
    WriteBytes(AreaC() / "VOICE" / "fresh.wav", "same name, another folder");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Download({QStringLiteral("fresh.wav")}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(HoldsBytes(AreaC() / "fresh.wav", fresh));
}

// Everything in the recorder's folder (both storage areas): a folder as "/", a file as its bytes.
std::map<std::string, std::string> StorageOf(const fs::path& recorder) {
    // The map sorts by path, so two snapshots compare equal whatever order the directory is read
    // in.
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(recorder)) {
        // Paths relative to the root give the same keys wherever the test's folder lies.
        const std::string name = fs::relative(entry.path(), recorder).string();
        found[name] = entry.is_directory() ? std::string("/") : ReadBytes(entry.path());
    }
    return found;
}

TEST_F(ReplaceQuestionTest, CancelOfAFolderDownloadLeavesTheRecorderAsItWas) {
    // The album is there with one of its files; its inner folder is not.
    WriteBytes(AreaC() / "album" / "a.wav", "old a");
    // This file clashes and brings up the question. The next one needs a new folder, live, which
    // would be left behind if folders were made before the answers were in.
    WriteBytes(Pc("album/a.wav"), PatternBytes(4'000, 11));
    WriteBytes(Pc("album/live/b.wav"), PatternBytes(3'000, 12));
    ASSERT_NO_FATAL_FAILURE(Start());
    // Taken after Start(), so that anything start-up itself writes is not held against the
    // transfer.
    const auto before = StorageOf(Root() / "recorder");
    AnswerBoxes({BoxAnswer::Cancel});

    App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
    // Done by hand and not through Download(), which sends the command for files; a folder has its
    // own.
    Frame().PcListView()->SelectByName(QStringLiteral("album"));
    ASSERT_EQ(Frame().PcListView()->SelectedCount(), 1);
    Frame().PcListView()->OnCommand(cmd::kFolderDownload);
    ASSERT_TRUE(RunScheduler());

    EXPECT_EQ(Boxes(), std::vector<Box>{ReplaceBox("a.wav")});
    EXPECT_EQ(StorageOf(Root() / "recorder"), before) << "no folder of the batch was made";
    EXPECT_FALSE(fs::exists(AreaC() / "album" / "live"));
    EXPECT_FALSE(TimerRanBehindABox());
    EXPECT_EQ(Frame().m_bIdle, 1);
    // Both queues have to be empty: the folders still to be made as well as the files still to be
    // sent.
    EXPECT_EQ(Frame().FolderCount(), 0);
    EXPECT_EQ(Frame().TransferCount(), 0);
}

// With its one file skipped, the batch has nothing left to send. It has to end without a progress
// window, without a further box and with the frame idle again.
TEST_F(ReplaceQuestionTest, SkippingEveryFileEndsTheBatchQuietly) {
    WriteBytes(AreaC() / "memo.wav", "old");
    WriteBytes(Pc("memo.wav"), PatternBytes(3'000, 9));
    ASSERT_NO_FATAL_FAILURE(Start());
    AnswerBoxes({BoxAnswer::Skip});
    ASSERT_NO_FATAL_FAILURE(Download({QStringLiteral("memo.wav")}));
    EXPECT_EQ(Boxes(), std::vector<Box>{ReplaceBox("memo.wav")});
    EXPECT_EQ(ReadBytes(AreaC() / "memo.wav"), "old");
    EXPECT_FALSE(Frame().m_pProgressDlg);
    EXPECT_EQ(Frame().m_bIdle, 1);
}

// ---- a same name that is not a file -----------------------------------------------------------

Box NotCopiedBox(const char* names) {
    // Several names go in as one string with a line break between them, as in "drafts\nX". The
    // same box serves both directions.
    return {QStringLiteral("MESSAGE_CAPTION/IDS_NOT_SENT"),
            QStringLiteral("LOADSTRING/IDS_MSG_SKIPPED_NOT_A_FILE\n") + QLatin1String(names),
            BoxIcon::Information};
}

// Everything below a folder as it lies on disk, links not followed: a folder as "/", a link as
// "-> target", a file as its bytes, anything else as "?".
std::map<std::string, std::string> TreeOf(const fs::path& root) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Links come first because is_directory and is_regular_file follow them: a link to a
        // folder would otherwise be noted as a folder, and a link to a file as that file's bytes.
        if (entry.is_symlink()) {
            found[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            found[name] = "/";
        } else if (entry.is_regular_file()) {
            found[name] = ReadBytes(entry.path());
        } else {
            // Noted without being opened. Reading a FIFO that has no writer would block the test.
            found[name] = "?";
        }
    }
    return found;
}

// One kind of thing that already bears the name of the arriving file, and whether the user is
// asked about it or merely told.
struct InTheWayRow {
    const char* name;
    std::function<void(const fs::path& pcFolder)> make;  // puts something at pc/Drafts
    bool asked;  // a link to a file is a file: it is asked about (and skipped here)
};

void PrintTo(const InTheWayRow& row, std::ostream* out) {
    *out << row.name;
}

class UploadOverNotAFileTest : public ReplaceQuestionTest,
                               public ::testing::WithParamInterface<InTheWayRow> {};

// The recorder holds two files, Drafts and other.wav, and on the PC the name Drafts is taken. The
// upload must leave whatever is there alone and still deliver the second file.
TEST_P(UploadOverNotAFileTest, TheFileIsLeftOutAndNamedTheOthersArrive) {
    const InTheWayRow& row = GetParam();
    WriteBytes(AreaC() / "Drafts", PatternBytes(6'000, 13));
    const std::string other = PatternBytes(9'000, 14);
    WriteBytes(AreaC() / "other.wav", other);
    // Has to exist before make() runs: creating a link or a FIFO does not create the folder around
    // it.
    fs::create_directories(Root() / "pc");
    row.make(Root() / "pc");
    // Taken after make(), so the obstacle itself is part of what must stay unchanged.
    const auto before = TreeOf(Root() / "pc");
    ASSERT_NO_FATAL_FAILURE(Start());
    // Prepared for all rows, but used just by the link to a file, the one case that brings up a
    // question.
    AnswerBoxes({BoxAnswer::Skip});

    ASSERT_NO_FATAL_FAILURE(Upload({QStringLiteral("Drafts"), QStringLiteral("other.wav")}));
    EXPECT_EQ(Boxes(), std::vector<Box>{row.asked ? ReplaceBox("Drafts") : NotCopiedBox("Drafts")});
    EXPECT_TRUE(HoldsBytes(Pc("other.wav"), other));
    auto after = TreeOf(Root() / "pc");
    // The one file that should be new is taken out; the rest has to match exactly. A link must
    // still be a link with the same target, and a write through LinkToAFile would show as changed
    // bytes in real.txt.
    after.erase("other.wav");
    EXPECT_EQ(after, before) << "nothing else was written or removed";
    EXPECT_FALSE(TimerRanBehindABox());
    EXPECT_EQ(Frame().m_bIdle, 1);
}

INSTANTIATE_TEST_SUITE_P(
    InTheWay, UploadOverNotAFileTest,
    ::testing::Values(
        InTheWayRow{"Folder",
                    [](const fs::path& pc) { WriteBytes(pc / "Drafts" / "notes.txt", "notes"); },
                    false},
        InTheWayRow{"LinkToAFolder",
                    [](const fs::path& pc) {
                        // The link's target is relative and so is looked up from the folder of the
                        // link: pc/Drafts leads to pc/elsewhere.
                        WriteBytes(pc / "elsewhere" / "notes.txt", "notes");
                        fs::create_directory_symlink("elsewhere", pc / "Drafts");
                    },
                    false},
        InTheWayRow{"DanglingLink",
                    [](const fs::path& pc) { fs::create_symlink("gone", pc / "Drafts"); }, false},
        InTheWayRow{
            "Fifo",
            [](const fs::path& pc) { ASSERT_EQ(::mkfifo((pc / "Drafts").c_str(), 0600), 0); },
            false},
        InTheWayRow{"LinkToAFile",
                    [](const fs::path& pc) {
                        // The text behind the link is what a replacement would destroy, so here
                        // the user has a say.
                        WriteBytes(pc / "real.txt", "the user's own text");
                        fs::create_symlink("real.txt", pc / "Drafts");
                    },
                    true}),
    [](const ::testing::TestParamInfo<InTheWayRow>& row) { return row.param.name; });

// The whole selection is in the way, so the notice comes without any transfer. A second upload
// then shows that the frame still works and that the list of names does not carry over.
TEST_F(ReplaceQuestionTest, AnUploadOfOnlyFilesInTheWayNamesThemAndStartsNothing) {
    WriteBytes(AreaC() / "Drafts", PatternBytes(4'000, 15));
    const std::string other = PatternBytes(3'000, 16);
    WriteBytes(AreaC() / "other.wav", other);
    WriteBytes(Pc("Drafts/notes.txt"), "notes");
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_NO_FATAL_FAILURE(Upload({QStringLiteral("Drafts")}));
    EXPECT_EQ(Boxes(), std::vector<Box>{NotCopiedBox("Drafts")});
    EXPECT_FALSE(Frame().m_pProgressDlg);
    EXPECT_EQ(Frame().m_bIdle, 1);
    // other.wav was not selected and must not appear; the folder and its file are untouched.
    EXPECT_EQ(TreeOf(Root() / "pc"),
              (std::map<std::string, std::string>{{"Drafts", "/"}, {"Drafts/notes.txt", "notes"}}));

    // The note went with that batch: the next one says nothing.
    ClearBoxes();
    // Drafts is still selected from the first upload. Without this, Upload would count two files
    // where one is expected.
    Frame().DeviceListView()->DetailsView()->clearSelection();
    ASSERT_NO_FATAL_FAILURE(Upload({QStringLiteral("other.wav")}));
    EXPECT_EQ(Boxes(), std::vector<Box>{});
    EXPECT_TRUE(HoldsBytes(Pc("other.wav"), other));
}

TEST_F(ReplaceQuestionTest, ADownloadOntoARecorderFolderOfTheSameNameLeavesTheFileOut) {
    // The recorder's file system ignores letter case: drafts would meet DRAFTS.
    WriteBytes(AreaC() / "X" / "inner.wav", "the recorder's own");
    // An empty folder next to X, which has a file in it: both have to be left alone, so being
    // empty does not make a folder replaceable.
    fs::create_directories(AreaC() / "DRAFTS");
    WriteBytes(Pc("X"), PatternBytes(5'000, 17));
    WriteBytes(Pc("drafts"), PatternBytes(4'000, 18));
    const std::string fresh = PatternBytes(3'000, 19);
    WriteBytes(Pc("y.wav"), fresh);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The snapshot holds X, its file and DRAFTS, all of which must come through the transfer
    // unchanged.
    const auto before = StorageOf(AreaC());

    ASSERT_NO_FATAL_FAILURE(
        Download({QStringLiteral("X"), QStringLiteral("drafts"), QStringLiteral("y.wav")}));
    // One box for both names. X was selected first, yet drafts is listed before it, an order that
    // ignores letter case; by character code the capital X would lead.
    EXPECT_EQ(Boxes(), std::vector<Box>{NotCopiedBox("drafts\nX")});
    EXPECT_TRUE(HoldsBytes(AreaC() / "y.wav", fresh)) << "the rest of the batch went";
    auto after = StorageOf(AreaC());
    // y.wav is the one addition allowed.
    after.erase("y.wav");
    EXPECT_EQ(after, before) << "the recorder's folders are as they were";
    EXPECT_EQ(Frame().m_bIdle, 1);
}

// Two reasons for leaving a file out meet in one folder download: album/empty.wav has no bytes,
// and album/live is a file on the PC but a folder on the recorder. a.wav has to arrive all the
// same.
TEST_F(ReplaceQuestionTest, AFolderDownloadLeavesOutAFileThatMeetsARecorderFolder) {
    WriteBytes(AreaC() / "album" / "live" / "old.wav", "old live");
    const std::string a = PatternBytes(4'000, 20);
    WriteBytes(Pc("album/a.wav"), a);
    WriteBytes(Pc("album/live"), PatternBytes(3'000, 21));
    WriteBytes(Pc("album/empty.wav"), "");
    ASSERT_NO_FATAL_FAILURE(Start());

    App().Document()->ReadPcFolder(QString::fromStdString((Root() / "pc").string()));
    Frame().PcListView()->SelectByName(QStringLiteral("album"));
    Frame().PcListView()->OnCommand(cmd::kFolderDownload);
    ASSERT_TRUE(RunScheduler());

    // Both reasons share a single box, empty files first, with a blank line between the parts.
    // Names carry their path from the chosen folder, since the bare name would not say where the
    // file lies.
    EXPECT_EQ(Boxes(), (std::vector<Box>{{QStringLiteral("MESSAGE_CAPTION/IDS_NOT_SENT"),
                                          QStringLiteral("LOADSTRING/IDS_MSG_SKIPPED_EMPTY_FILES\n"
                                                         "album/empty.wav\n\n"
                                                         "LOADSTRING/IDS_MSG_SKIPPED_NOT_A_FILE\n"
                                                         "album/live"),
                                          BoxIcon::Information}}));
    EXPECT_TRUE(HoldsBytes(AreaC() / "album" / "a.wav", a));
    EXPECT_EQ(ReadBytes(AreaC() / "album" / "live" / "old.wav"), "old live");
    // Looks inside the folder as well, in case the file was put into live and not in its place.
    EXPECT_EQ(EntryNames(AreaC() / "album" / "live"), std::vector<std::string>{"old.wav"});
}

}  // namespace
}  // namespace kemo::app::test
