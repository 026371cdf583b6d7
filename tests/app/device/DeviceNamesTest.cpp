// SPDX-License-Identifier: MIT
// Device names the program's code page cannot decode, names left out as unsafe, long names,
// and folders larger than one listing, as the recorder's file list shows them and its
// operations treat them.
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

using DeviceNamesTest = DeviceBrowserTest;
using Names = std::vector<std::string>;

// A recorder set to Korean, opened by a program in English: "갂" is 0x81 0x41 in the recorder's
// code page and 0x81 means nothing in 1252; "한국" is 0xC7 0xD1 0xB1 0xB9, which 1252 reads as
// "ÇÑ±¹".
class KoreanRecorderTest : public DeviceBrowserTest {
protected:
    // The names are given in UTF-8, as they lie on the PC's disk; the recorder turns them into its
    // own code page when it answers. The ini must be written before StartProgram(), because it is
    // read when the recorder is plugged in.
    void SetUp() override {
        SetRecorderIni("[Text]\nCodePage=949\n");
        MakeFolder(AreaD() / "MP3");
        WriteBytes(AreaD() / "MP3" / "\xEA\xB0\x82.mp3", m_first);
        WriteBytes(AreaD() / "MP3" / "\xED\x95\x9C\xEA\xB5\xAD.mp3", m_second);
        WriteBytes(AreaD() / "MP3" / "a.mp3", "a");
        WriteBytes(AreaD() / "MP3" / "b.mp3", "bb");
        WriteBytes(AreaD() / "MP3" / "c.mp3", "ccc");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        Frame().ListDeviceFolder(QStringLiteral("D:\\MP3"));
    }

    // The two contents differ in length as well as in bytes, so a transfer that mixed up the two
    // files would show.
    const std::string m_first = PatternBytes(3000, 3);
    const std::string m_second = PatternBytes(5000, 5);
    // The name as the program shows it: 0x81 has no character and becomes U+FFFD, while 0x41 is
    // read on its own as the letter A.
    const QString m_undecodable = QStringLiteral("\uFFFD") + QStringLiteral("A.mp3");
    const QString m_misread = QStringLiteral("\u00C7\u00D1\u00B1\u00B9.mp3");
};

TEST_F(KoreanRecorderTest, EveryFileIsListedAndUndecodableBytesShowInTheTooltip) {
    EXPECT_TRUE(m_boxes.empty());
    // Sorted here so that the check does not depend on the list's sort key. The two names that
    // begin with non-ASCII characters come after the plain ones.
    std::vector<QString> names = ListNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<QString>{"a.mp3", "b.mp3", "c.mp3", m_misread, m_undecodable}));
    const QList<QStandardItem*> found = List().Model()->findItems(m_undecodable);
    ASSERT_EQ(found.size(), 1);
    // The tooltip gives the bytes as the recorder sent them: 81 41 for the one Korean character,
    // then 2E 6D 70 33 for ".mp3".
    EXPECT_EQ(found[0]->toolTip(), T("ETC", "IDS_NAME_BYTES") + " 81 41 2E 6D 70 33");
    // A name that decodes completely gets no tooltip.
    EXPECT_TRUE(List().Model()->findItems(QStringLiteral("a.mp3"))[0]->toolTip().isEmpty());
}

// On the PC the files take the names as listed, replacement character included. The contents show
// that each request reached the right file on the recorder, although the shown name of the first
// cannot be turned back into its bytes.
TEST_F(KoreanRecorderTest, CtrlAAndUploadBringEveryFile) {
    ASSERT_TRUE(UploadEverythingShown());

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(PcFolder()),
              (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", m_misread.toStdString(),
                                        m_undecodable.toStdString()}));
    EXPECT_EQ(ReadBytes(PcFolder() / m_undecodable.toStdString()), m_first);
    EXPECT_EQ(ReadBytes(PcFolder() / m_misread.toStdString()), m_second);
    EXPECT_EQ(ReadBytes(PcFolder() / "c.mp3"), "ccc");
}

// 34 Korean characters and ".mp3": 38 on the recorder, 72 as the program's code page counts
// the bytes. The name goes back as listed, not cut again.
class LongKoreanNameTest : public DeviceBrowserTest {
protected:
    // Each character is two bytes on the wire and is read as two characters in 1252, so 34 of them
    // plus ".mp3" show as 72 characters. m_shown holds that name in UTF-8, four bytes for each
    // original character, ready to compare with the names on disk.
    void SetUp() override {
        SetRecorderIni("[Text]\nCodePage=949\n");
        MakeFolder(AreaD() / "MP3");
        std::string name;
        for (int i = 0; i < 34; ++i) {
            name += "\xEA\xB0\x80";         // 가, B0 A1 on the wire
            m_shown += "\xC2\xB0\xC2\xA1";  // how 1252 reads B0 A1
        }
        WriteBytes(AreaD() / "MP3" / (name + ".mp3"), m_long);
        m_shown += ".mp3";
        WriteBytes(AreaD() / "MP3" / "a.mp3", "a");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        Frame().ListDeviceFolder(QStringLiteral("D:\\MP3"));
    }

    const std::string m_long = PatternBytes(4000, 7);
    std::string m_shown;
};

// The listed name of 72 characters is longer than the 38 that the recorder keeps of a new name. It
// still has to be sent in full, or the recorder would not find the file.
TEST_F(LongKoreanNameTest, CtrlAAndUploadBringItWholeUnderItsListedName) {
    ASSERT_TRUE(UploadEverythingShown());

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(PcFolder()), (std::vector<std::string>{"a.mp3", m_shown}));
    EXPECT_EQ(ReadBytes(PcFolder() / m_shown), m_long);
}

// The shown name contains U+FFFD, which no byte in 1252 stands for, so encoding it again could not
// name the file. The deletion succeeds only if the bytes from the listing are sent.
TEST_F(KoreanRecorderTest, DeleteSendsTheOriginalBytesBack) {
    SelectInList({m_undecodable});

    ASSERT_TRUE(RunInList(cmd::kFileDelete));
    ASSERT_TRUE(TickUntilIdle());

    // The one box is the Yes/No question, which the fixture answers Yes unless told otherwise; a
    // failed deletion would add another.
    ASSERT_EQ(m_boxes.size(), 1u) << "only the question";
    EXPECT_EQ(
        EntryNames(AreaD() / "MP3"),
        (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "\xED\x95\x9C\xEA\xB5\xAD.mp3"}));
}

// The command only opens the editor in the list; the request goes out once the new name has been
// typed, so the ticks come after that. The contents prove that the right file was renamed.
TEST_F(KoreanRecorderTest, RenameSendsTheOriginalBytesOfTheOldName) {
    SelectInList({m_undecodable});

    ASSERT_TRUE(RunInList(cmd::kFileRename));
    TypeIntoEditor(List().DetailsView(), QStringLiteral("first.mp3"));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadBytes(AreaD() / "MP3" / "first.mp3"), m_first);
}

// A recorder set to Japanese, opened by a program in English: "表" is 0x95 0x5C in the
// recorder's code page; 1252 reads 0x95 as "•" and would read 0x5C as a separator. "表.." ends
// in a way up once that backslash separates: it is left out, and the folder's other files are
// listed.
class JapaneseRecorderTest : public DeviceBrowserTest {
protected:
    // On the wire the second file is 95 5C 2E 2E. Split at the 5C, its last part is "..", which is
    // why it is not listed, while the first file has 5C in its name and stays.
    void SetUp() override {
        SetRecorderIni("[Text]\nCodePage=932\n");
        MakeFolder(AreaD() / "VOICE");
        WriteBytes(AreaD() / "VOICE" / "\xE8\xA1\xA8.wav", m_hyou);
        WriteBytes(AreaD() / "VOICE" / "\xE8\xA1\xA8..", "up");
        WriteBytes(AreaD() / "VOICE" / "a.wav", "a");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        Top(1)->setExpanded(true);  // as the user opens the card to reach its folder
        // Goes through the tree instead of listing the folder directly, so the current node and
        // the document's path are those of VOICE when the tests run their commands.
        Tree().setCurrentItem(Child(Top(1), QStringLiteral("VOICE")));
        ASSERT_EQ(Doc().GetDevicePath(), QStringLiteral("D:\\VOICE"));
    }

    const std::string m_hyou = PatternBytes(3000, 4);
    // 0x95 is the bullet in 1252. The 0x5C is shown as U+FFFD and not as a backslash, so the shown
    // name contains no separator.
    const QString m_shown = QStringLiteral("\u2022\uFFFD.wav");
};

TEST_F(JapaneseRecorderTest, TheFolderShowsItsOtherFilesAndSaysNotAllAreListed) {
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ListNames(), (std::vector<QString>{"a.wav", m_shown}));
    const QList<QStandardItem*> found = List().Model()->findItems(m_shown);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->toolTip(), T("ETC", "IDS_NAME_BYTES") + " 95 5C 2E 77 61 76");
    // Three entries lie in the folder and two are listed, hence "3  2". Only the beginning is
    // compared, because the sum of the sizes follows.
    EXPECT_TRUE(List().StatusText().startsWith(T("STATE WINDOW", "IDS_NOT_ALL_LISTED") + " 3  2 " +
                                               T("STATE WINDOW", "IDS_ITEM")))
        << List().StatusText().toStdString();
}

// The selection is made afresh for each command, so the deletion does not depend on what the
// upload leaves selected. Only the deletion asks a question, which accounts for the single box.
TEST_F(JapaneseRecorderTest, UploadAndDeleteReachTheFileByItsBytes) {
    Doc().SetPcPath(QString::fromStdString(PcFolder().string()));
    SelectInList({m_shown});
    ASSERT_TRUE(RunInList(cmd::kFileUpload));
    ASSERT_TRUE(TickUntilIdle());
    SelectInList({m_shown});
    ASSERT_TRUE(RunInList(cmd::kFileDelete));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_EQ(EntryNames(PcFolder()), (std::vector<std::string>{m_shown.toStdString()}));
    EXPECT_EQ(ReadBytes(PcFolder() / m_shown.toStdString()), m_hyou);
    ASSERT_EQ(m_boxes.size(), 1u) << "only the question";
    // The entry that was left out of the list must also be left alone on the recorder.
    EXPECT_EQ(EntryNames(AreaD() / "VOICE"), (std::vector<std::string>{"a.wav", "\xE8\xA1\xA8.."}));
}

class LeftOutCountTest : public DeviceBrowserTest,
                         public ::testing::WithParamInterface<const char*> {};

// 255 plain files and one that is left out make 256 entries, while the list shows 255. Counting
// only the listed names would leave room for one more folder; the expected refusal shows that the
// hidden entry is counted too.
TEST_P(LeftOutCountTest, AnEntryLeftOutStillCountsAgainstTheFolderLimit) {
    SetRecorderIni("[Text]\nCodePage=932\n");
    for (int i = 0; i < 255; ++i) {
        WriteBytes(AreaC() / ("f" + std::to_string(1000 + i) + ".txt"), "");
    }
    WriteBytes(AreaC() / "\xE8\xA1\xA8..", "");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(ListNames().size(), 255u);

    // The tree and the list each take the New Folder command, and both have to apply the limit.
    ASSERT_TRUE(std::string(GetParam()) == "Tree" ? RunInTree(cmd::kFolderNew)
                                                  : RunInList(cmd::kFolderNew));
    ASSERT_TRUE(TickUntilIdle());

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"));
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_FILECOUNT_ERROR"));
    // Still 256 entries, so the refused command created nothing.
    EXPECT_EQ(EntryNames(AreaC()).size(), 256u);
}

// Names the instances after the pane, so a failure reads "Tree" or "List" instead of an index.
INSTANTIATE_TEST_SUITE_P(Panes, LeftOutCountTest, ::testing::Values("Tree", "List"),
                         [](const auto& param) { return std::string(param.param); });

// The tree keeps a folder's original bytes as the list does for files. Its label cannot be encoded
// back, so inside.wav appears only if 81 41 was sent as the path.
TEST_F(DeviceNamesTest, AFolderWithAnUndecodableNameOpensFromTheTree) {
    SetRecorderIni("[Text]\nCodePage=949\n");
    WriteBytes(AreaC() / "\xEA\xB0\x82" / "inside.wav", "i");  // the folder "갂"
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    QTreeWidgetItem* folder = Child(Top(0), QStringLiteral("\uFFFD") + QStringLiteral("A"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->toolTip(0), T("ETC", "IDS_NAME_BYTES") + " 81 41");
    // Making the node current is what lists the folder; no command is needed.
    Tree().setCurrentItem(folder);

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ListNames(), (std::vector<QString>{"inside.wav"}));
}

// The recorder keeps 38 characters: the 60 letters typed are cut to 34 so that ".WAV" still fits,
// which is exactly the existing name. The clash has to be found with the cut name, since the typed
// one is unlike any other in the folder.
TEST_F(DeviceNamesTest, ARenameToANameThatIsCutToAnExistingOneIsRefused) {
    const std::string existing = std::string(34, 'n') + ".WAV";
    WriteBytes(AreaC() / existing, "n");
    WriteBytes(AreaC() / "a.WAV", "a");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SelectInList({"a.WAV"});

    ASSERT_TRUE(RunInList(cmd::kFileRename));
    TypeIntoEditor(List().DetailsView(), QString(60, QLatin1Char('n')) + ".WAV");

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              QString::fromStdString(existing) + T("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"));
    // The refusal comes from the program itself, before any request starts the timer.
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was sent";
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"a.WAV", existing}));
}

// The same cut without a clash: 64 characters typed, 34 + 4 = 38 stored, extension kept.
TEST_F(DeviceNamesTest, ALongRenameIsCutAsTheDeviceStoresIt) {
    WriteBytes(AreaC() / "a.WAV", "a");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SelectInList({"a.WAV"});

    ASSERT_TRUE(RunInList(cmd::kFileRename));
    TypeIntoEditor(List().DetailsView(), QString(60, QLatin1Char('n')) + ".WAV");
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{std::string(34, 'n') + ".WAV"}));
}

// The folder is first created under a default name, and only when that command has finished does
// its label open for editing. The typed name then goes out as a rename, which needs a second run
// of ticks.
TEST_F(DeviceNamesTest, ANewFolderNamedLongShowsTheCutNameInTheTreeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(RunInTree(cmd::kFolderNew));
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_NE(OpenEditor(&Tree()), nullptr) << "the new folder's label is being edited";

    TypeIntoEditor(&Tree(), QString(50, QLatin1Char('m')) + QStringLiteral(" memos"));
    ASSERT_TRUE(TickUntilIdle());

    // 50 letters and " memos" make 56 characters; the first 38 are kept, so nothing of the ending
    // remains. Unlike a file's extension, the end of a folder's name is not preserved.
    const std::string stored(38, 'm');
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(AreaC()), Names{stored});
    EXPECT_EQ(ChildLabels(Top(0)), std::vector<QString>{QString::fromStdString(stored)});
}

// The 56 characters of the folder's name are cut to 38. The files below it have to be sent to the
// cut path, so finding take.wav under the stored name shows that the rest of the transfer followed
// the cut.
TEST_F(DeviceNamesTest, AFolderDownloadedUnderALongNameShowsTheCutNameInTheTreeAtOnce) {
    const std::string name = std::string(40, 'a') + " live recordings";
    WriteBytes(PcFolder() / name / "inner" / "take.wav", "take");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The PC list is filled only now, through the document, which exists once the program has
    // started.
    Doc().ReadPcFolder(QString::fromStdString(PcFolder().string()));
    CPcListView& pc = *Frame().PcListView();
    pc.SelectByName(QString::fromStdString(name));
    ASSERT_EQ(pc.SelectedCount(), 1);

    pc.OnCommand(cmd::kFolderDownload);
    ASSERT_TRUE(TickUntilIdle());

    const std::string stored(38, 'a');
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadBytes(AreaC() / stored / "inner" / "take.wav"), "take");
    // The label is compared without a new listing being requested, so the tree has to show the cut
    // name by itself.
    EXPECT_EQ(ChildLabels(Top(0)), std::vector<QString>{QString::fromStdString(stored)});
}

// Each file is one byte long, so the sum in the strip equals the number of files it covers: 509
// bytes means that only the listed files are added up, while 600 is what the folder holds.
TEST_F(DeviceNamesTest, AFolderLargerThanOneListingSaysSoInTheReadOut) {
    for (int i = 0; i < 600; ++i) {
        WriteBytes(AreaC() / ("F" + std::to_string(1000 + i) + ".WAV"), "x");
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Frame().ListDeviceFolder(QStringLiteral("C:\\"));

    EXPECT_EQ(ListNames().size(), 509u);
    EXPECT_EQ(List().StatusText(), T("STATE WINDOW", "IDS_NOT_ALL_LISTED") + " 600  509 " +
                                       T("STATE WINDOW", "IDS_ITEM") + "  509 byte");
}

TEST_F(DeviceNamesTest, AFolderWhoseNameCannotBeSentShowsOneBox) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Only boxes raised by the listing below are to be counted.
    m_boxes.clear();

    Frame().ListDeviceFolder(QStringLiteral("C:\\\uD55C"));  // 한, not in code page 1252

    ASSERT_EQ(m_boxes.size(), 1u);
    // The path is quoted with a closing backslash that the caller did not give. The single box
    // also means that the failed listing is not reported a second time elsewhere.
    EXPECT_EQ(m_boxes[0].text,
              QStringLiteral("'C:\\\uD55C\\' ") + T("LOADSTRING", "IDS_MSG_NAME_NOT_SENDABLE"));
}

}  // namespace
}  // namespace kemo::app::test
