// SPDX-License-Identifier: MIT
// What the recorder's panes do to the recorder: new folders, renames, deletes and uploads, seen
// on the recorder's disk, in the panes and in the boxes the user answers.
#include <QLineEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"

namespace kemo::app::test {
namespace {

using DeviceOperationsTest = DeviceBrowserTest;

// Tells the parameterized tests below which pane runs the command, so that one test body covers
// both.
enum class Pane { Tree, List };

// The result becomes part of test names, so it must not contain blanks or punctuation.
const char* PaneName(Pane pane) {
    return pane == Pane::Tree ? "FromTree" : "FromList";
}
// GoogleTest finds this overload through the namespace of Pane and uses it to print the parameter;
// it has to stay in the same namespace as the enum.
void PrintTo(Pane pane, std::ostream* out) {
    *out << PaneName(pane);
}

// ---- new folder
// -----------------------------------------------------------------------------------

TEST_F(DeviceOperationsTest, NewFolderFromTheTreeIsMadeAndItsLabelEdited) {
    MakeFolder(AreaC() / "VOICE");
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    ASSERT_TRUE(RunInTree(cmd::kFolderNew));
    EXPECT_FALSE(fs::exists(AreaC() / "New Folder")) << "made in timer steps, not at once";
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_TRUE(fs::is_directory(AreaC() / "New Folder"));
    // The new folder stands before VOICE, at its place in the order of names and not at the end
    // where it was added.
    EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"New Folder", "VOICE"}));
    QLineEdit* editor = OpenEditor(&Tree());
    ASSERT_NE(editor, nullptr) << "the new folder's label is being edited";
    EXPECT_EQ(editor->text(), QStringLiteral("New Folder"));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"New Folder", "VOICE"}));
    EXPECT_TRUE(m_boxes.empty());

    // Naming it renames it on the recorder.
    TypeIntoEditor(&Tree(), QStringLiteral("Memos"));
    // Typing closes the editor with the new text, but the rename is also carried out in timer
    // steps. The disk and the tree are compared only after those have run.
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"Memos", "VOICE"}));
    EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"Memos", "VOICE"}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DeviceOperationsTest, NewFolderInACollapsedFolderOpensItAndEditsTheNewNode) {
    WriteBytes(AreaC() / "VOICE" / "take1.wav", "x");
    MakeFolder(AreaC() / "MP3");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QTreeWidgetItem* voice = Child(Top(0), "VOICE");
    Tree().setCurrentItem(voice);
    // The folder must start out closed, or finding it expanded later would prove nothing.
    ASSERT_FALSE(voice->isExpanded());

    ASSERT_TRUE(RunInTree(cmd::kFolderNew));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_TRUE(fs::is_directory(AreaC() / "VOICE" / "New Folder"));
    // The node is looked up again instead of reusing the pointer, because the tree may have
    // rebuilt its children while the timer steps ran.
    voice = Child(Top(0), "VOICE");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->isExpanded());
    // take1.wav is in the list but not here: the tree has nodes for folders, not for files.
    EXPECT_EQ(ChildLabels(voice), (std::vector<QString>{"New Folder"}));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"New Folder", "take1.wav"}));
    QLineEdit* editor = OpenEditor(&Tree());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("New Folder"));
    EXPECT_TRUE(m_boxes.empty());
}

// The plain name is tried first and the numbering starts at 2. With "Folder" and "Folder(2)"
// taken, the next free name is "Folder(3)".
TEST_F(DeviceOperationsTest, NewFolderFromTheListTakesTheNextNumberAndEditsItsName) {
    MakeFolder(AreaC() / "Folder");
    MakeFolder(AreaC() / "Folder(2)");
    Start start;
    // The base name comes from the language texts. Replacing it here shows that the number is
    // added to whatever text the catalog supplies, and not to a fixed "New Folder".
    start.texts["FILE_ETC"]["IDS_NEW_FOLDER"] = "Folder";
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));

    ASSERT_TRUE(RunInList(cmd::kFolderNew));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"Folder", "Folder(2)", "Folder(3)"}));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"Folder", "Folder(2)", "Folder(3)"}));
    QLineEdit* editor = OpenEditor(List().DetailsView());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Folder(3)"));
    EXPECT_TRUE(m_boxes.empty());
}

// With recordings in the same folder, an editor opened on the wrong row would hold a file's name,
// and the text typed next would rename that recording.
TEST_F(DeviceOperationsTest, NewFolderFromTheListAmongFilesEditsTheNewFolderAndNoFile) {
    WriteBytes(AreaC() / "VOICE" / "MEETING.WAV", "meeting");
    WriteBytes(AreaC() / "VOICE" / "MEMO001.WAV", "memo");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Tree().setCurrentItem(Child(Top(0), "VOICE"));
    ASSERT_EQ(ListNames(), (std::vector<QString>{"MEETING.WAV", "MEMO001.WAV"}));

    ASSERT_TRUE(RunInList(cmd::kFolderNew));
    ASSERT_TRUE(TickUntilIdle());

    ASSERT_TRUE(fs::is_directory(AreaC() / "VOICE" / "New Folder"));
    QLineEdit* editor = OpenEditor(List().DetailsView());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("New Folder"));
    // The name typed goes to the new folder; the recordings keep theirs.
    TypeIntoEditor(List().DetailsView(), QStringLiteral("Notes"));
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(EntryNames(AreaC() / "VOICE"),
              (std::vector<std::string>{"MEETING.WAV", "MEMO001.WAV", "Notes"}));
    // The contents are compared as well as the name, so a recording replaced by another under the
    // same name would be noticed.
    EXPECT_EQ(ReadBytes(AreaC() / "VOICE" / "MEMO001.WAV"), "memo");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DeviceOperationsTest, NewFolderWithAnEntrySelectedIsMadeInTheFolderShown) {
    WriteBytes(AreaC() / "VOICE" / "MEMO001.WAV", "memo");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Tree().setCurrentItem(Child(Top(0), "VOICE"));
    SelectInList({"MEMO001.WAV"});

    ASSERT_TRUE(RunInList(cmd::kFolderNew)) << "Ctrl+Shift+N, the menu and the toolbar";
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_EQ(EntryNames(AreaC() / "VOICE"),
              (std::vector<std::string>{"MEMO001.WAV", "New Folder"}));
    QLineEdit* editor = OpenEditor(List().DetailsView());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("New Folder"));
    EXPECT_TRUE(m_boxes.empty());
}

class FileCountTest : public DeviceBrowserTest, public ::testing::WithParamInterface<Pane> {};

// Tests both sides of the limit in one run: 255 entries take a new folder and become 256, and the
// next attempt is refused.
TEST_P(FileCountTest, FolderWith255ItemsTakesOneMoreAnd256TakeNone) {
    for (int i = 0; i < 255; ++i) {
        WriteBytes(AreaC() / ("f" + std::to_string(1000 + i) + ".txt"), "");
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(ListNames().size(), 255u);
    const auto run = [this] {
        return GetParam() == Pane::Tree ? RunInTree(cmd::kFolderNew) : RunInList(cmd::kFolderNew);
    };

    ASSERT_TRUE(run());
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(fs::is_directory(AreaC() / "New Folder"));
    // The second attempt depends on this: the list must already show the folder just made, so that
    // the pane starts from 256 entries.
    ASSERT_EQ(ListNames().size(), 256u);

    run();
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"));
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_FILECOUNT_ERROR"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(EntryNames(AreaC()).size(), 256u);
    // "New Folder" is taken by the first attempt, so this is the name a second folder would have
    // had.
    EXPECT_FALSE(fs::exists(AreaC() / "New Folder(2)"));
}

INSTANTIATE_TEST_SUITE_P(Panes, FileCountTest, ::testing::Values(Pane::Tree, Pane::List),
                         [](const auto& param) { return std::string(PaneName(param.param)); });

// ---- rename -----------------------------------------------------------------------------------

TEST_F(DeviceOperationsTest, ListRenameToAnotherLetterCaseIsSent) {
    WriteBytes(AreaC() / "a", "alpha");
    WriteBytes(AreaC() / "b", "beta");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SelectInList({"a"});

    ASSERT_TRUE(RunInList(cmd::kFileRename));
    TypeIntoEditor(List().DetailsView(), QStringLiteral("A"));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(ReadBytes(AreaC() / "A"), "alpha");
    EXPECT_EQ(ListNames(), (std::vector<QString>{"A", "b"}));
}

// One rename with the name typed and the name that results. These differ when the recorder cuts a
// long name, so the row to look for afterwards is given by the stored form.
struct RenamedRow {
    const char* name;
    const char* before;  // renamed from the list; a trailing '/' makes it a folder
    QString typed;
    const char* after;  // as the recorder stores it
};

void PrintTo(const RenamedRow& row, std::ostream* out) {
    *out << row.name;
}

class ListRenameSelectionTest : public DeviceOperationsTest,
                                public ::testing::WithParamInterface<RenamedRow> {};

// Reading the list again can move the renamed entry. In the first case a.wav leaves row 0 and
// z.wav arrives in row 2 after m.wav and s.wav; a selection kept by row number would land on
// m.wav.
TEST_P(ListRenameSelectionTest, TheRenamedEntryStaysSelectedAndCurrentAfterTheListIsRead) {
    const RenamedRow& row = GetParam();
    const std::string before = row.before;
    if (before.back() == '/') {
        MakeFolder(AreaC() / before.substr(0, before.size() - 1));
    } else {
        WriteBytes(AreaC() / before, "renamed");
    }
    WriteBytes(AreaC() / "m.wav", "middle");
    WriteBytes(AreaC() / "s.wav", "s");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The slash marks a folder in the table only and is no part of its name, so it is removed
    // before the row is looked up in the list.
    const QString old = QString::fromStdString(before).remove(QLatin1Char('/'));
    SelectInList({old});

    ASSERT_TRUE(RunInList(cmd::kFileRename));
    TypeIntoEditor(List().DetailsView(), row.typed);
    ASSERT_TRUE(TickUntilIdle());

    ASSERT_TRUE(m_boxes.empty());
    const QString after = QString::fromLatin1(row.after);
    ASSERT_TRUE(fs::exists(AreaC() / row.after));
    EXPECT_EQ(List().SelectedPaths(), std::vector<QString>{QStringLiteral("C:\\") + after});
    const QModelIndex current = List().DetailsView()->currentIndex();
    ASSERT_TRUE(current.isValid());
    // The current row is used as an index into ListNames, which works because those names are in
    // the order of the view's rows. Selection and current row are separate in Qt, so both are
    // checked.
    EXPECT_EQ(ListNames()[static_cast<std::size_t>(current.row())], after);
    // Two blanks separate the fields of the status text, and the first field is the name. A new
    // case must not use a name with two blanks in a row, or this split would cut it short.
    EXPECT_EQ(List().StatusText().split(QStringLiteral("  ")).front(), after)
        << "the status strip names the selected entry";
}

// The last case types 60 letters and ".WAV" and expects 34 letters and ".WAV". Looking for the
// typed name after the list is read would find no row to select.
INSTANTIATE_TEST_SUITE_P(
    Renamed, ListRenameSelectionTest,
    ::testing::Values(RenamedRow{"FileToTheEnd", "a.wav", QStringLiteral("z.wav"), "z.wav"},
                      RenamedRow{"Folder", "ALBUM/", QStringLiteral("r"), "r"},
                      RenamedRow{"CutAsStored", "a.WAV",
                                 QString(60, QLatin1Char('n')) + QStringLiteral(".WAV"),
                                 "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.WAV"}),
    [](const ::testing::TestParamInfo<RenamedRow>& row) { return row.param.name; });

TEST_F(DeviceOperationsTest, ListRenameToAnotherItemsNameIsRefusedAndEditedAgain) {
    WriteBytes(AreaC() / "a.txt", "alpha");
    WriteBytes(AreaC() / "b.txt", "beta");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SelectInList({"a.txt"});

    ASSERT_TRUE(RunInList(cmd::kFileRename));
    // No timer steps are run after this: the refusal comes while the editor closes, before a
    // request is started.
    TypeIntoEditor(List().DetailsView(), QStringLiteral("b.txt"));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("KEMO"));
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("b.txt") + T("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was sent";
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ListNames(), (std::vector<QString>{"a.txt", "b.txt"}));
    QLineEdit* editor = OpenEditor(List().DetailsView());
    ASSERT_NE(editor, nullptr) << "editing starts again";
    // The editor opens with the name the file still has, not with the one refused.
    EXPECT_EQ(editor->text(), QStringLiteral("a.txt"));
}

TEST_F(DeviceOperationsTest, TreeRenameToAListedNameIsRefusedAndEditedAgain) {
    MakeFolder(AreaC() / "ONE");
    MakeFolder(AreaC() / "TWO");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Tree().setCurrentItem(Child(Top(0), "ONE"));
    // Making the node current also moves the document's device path to that folder, which the
    // rename below starts from.
    ASSERT_EQ(Doc().GetDevicePath(), QStringLiteral("C:\\ONE"));

    ASSERT_TRUE(RunInTree(cmd::kFileRename));
    TypeIntoEditor(&Tree(), QStringLiteral("TWO"));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_RENAME"));
    // The tree puts the name in quotes, while the list's box for the same clash shows it bare. The
    // two panes also use different captions.
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("'TWO'") + T("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"))
        << "the catalog text brings its blank";
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was sent";
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"ONE", "TWO"}));
    QLineEdit* editor = OpenEditor(&Tree());
    ASSERT_NE(editor, nullptr) << "editing starts again";
    EXPECT_EQ(editor->text(), QStringLiteral("ONE"));
}

// A name the recorder cannot store, typed into the tree or the list.
struct UnstorableName {
    Pane pane;
    const char* typed;
};

void PrintTo(const UnstorableName& c, std::ostream* out) {
    *out << PaneName(c.pane) << " '" << c.typed << "'";
}

class UnstorableRenameTest : public DeviceBrowserTest,
                             public ::testing::WithParamInterface<UnstorableName> {};

TEST_P(UnstorableRenameTest, SaysWhyTheNameCannotBeStoredAndEditsAgain) {
    const UnstorableName& c = GetParam();
    MakeFolder(AreaC() / "ONE");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QAbstractItemView* view = nullptr;
    if (c.pane == Pane::Tree) {
        Tree().setCurrentItem(Child(Top(0), "ONE"));
        ASSERT_TRUE(RunInTree(cmd::kFileRename));
        view = &Tree();
    } else {
        SelectInList({"ONE"});
        ASSERT_TRUE(RunInList(cmd::kFileRename));
        view = List().DetailsView();
    }
    TypeIntoEditor(view, QString::fromUtf8(c.typed));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, T("LOADSTRING", "IDS_MSG_NAME_NOT_STORABLE"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was sent";
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"ONE"}));
    QLineEdit* editor = OpenEditor(view);
    ASSERT_NE(editor, nullptr) << "editing starts again";
    EXPECT_EQ(editor->text(), QStringLiteral("ONE"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnstorableRenameTest,
    ::testing::Values(UnstorableName{Pane::List, "x?y.wav"}, UnstorableName{Pane::Tree, "x?y"},
                      UnstorableName{Pane::List, "a<b>"}, UnstorableName{Pane::Tree, "ends."}),
    [](const auto& row) {
        return std::string(PaneName(row.param.pane)) + "_" + std::to_string(row.index);
    });

// ALPHA stands first and ZULU belongs after MIDDLE, so the node has to move. The current node must
// follow it instead of staying at the old position or passing to the sibling.
TEST_F(DeviceOperationsTest, TreeRenameTakesTheNodeToItsPlaceAmongItsSiblings) {
    MakeFolder(AreaC() / "ALPHA");
    MakeFolder(AreaC() / "MIDDLE");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Tree().setCurrentItem(Child(Top(0), "ALPHA"));

    ASSERT_TRUE(RunInTree(cmd::kFileRename));
    TypeIntoEditor(&Tree(), QStringLiteral("ZULU"));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"MIDDLE", "ZULU"}));
    EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"MIDDLE", "ZULU"}));
    ASSERT_NE(Tree().CurrentNode(), nullptr);
    EXPECT_EQ(Tree().CurrentNode()->text(0), QStringLiteral("ZULU")) << "it stays the one selected";
}

// The expected text is written out in full instead of being put together from the catalog, so a
// missing or doubled blank in a language's own text shows up.
struct RefusalRow {
    const char* name;
    int languageId;
    const char* languageFile;
    const char* text;  // the box's text in that language
};

class TreeRenameRefusalTest : public DeviceOperationsTest,
                              public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(TreeRenameRefusalTest, NamesTheTakenNameWithOneBlankAfterIt) {
    MakeFolder(AreaC() / "ONE");
    MakeFolder(AreaC() / "TWO");
    Start start;
    // The language number and the text file are set together, as a pair that belongs to one
    // language.
    start.languageId = GetParam().languageId;
    start.languageFile = GetParam().languageFile;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    Tree().setCurrentItem(Child(Top(0), "ONE"));

    ASSERT_TRUE(RunInTree(cmd::kFileRename));
    TypeIntoEditor(&Tree(), QStringLiteral("TWO"));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TreeRenameRefusalTest,
    ::testing::Values(
        RefusalRow{"Default", 1031, "KEMO_def.txt",
                   "'TWO' already exists. Please choose a different name."},
        RefusalRow{"English", 1028, "KEMO_eng.TXT",
                   "'TWO' already exists. Please choose a different name."},
        RefusalRow{"Korean", 1042, "KEMO_kor.txt",
                   "'TWO' 이름이 이미 있습니다. 다른 이름을 입력하십시오."},
        RefusalRow{"Japanese", 1041, "KEMO_jpn.TXT",
                   "'TWO' という名前は既に使われています。別の名前を入力してください。"},
        RefusalRow{"Russian", 1049, "KEMO_rus.TXT", "'TWO' уже существует. Введите другое имя."}),
    [](const ::testing::TestParamInfo<RefusalRow>& row) { return row.param.name; });

TEST_F(DeviceOperationsTest, StorageNodesKeepTheirLabels) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The start leaves the first storage node current, so the command below applies to it without
    // a selection being made.
    ASSERT_EQ(Tree().currentItem(), Top(0));

    EXPECT_FALSE(Run(cmd::kFileRename)) << "rename is disabled on a storage node";
    // This call goes round the command and its disabled state, so the node itself must also refuse
    // to be edited.
    Tree().BeginLabelEdit(Top(0));
    EXPECT_EQ(OpenEditor(&Tree()), nullptr);
}

// ---- delete -----------------------------------------------------------------------------------

struct DeleteOneCase {
    Pane pane;
    BoxAnswer answer;
    // The panes take their captions from different catalog entries, so the key goes with the pane.
    // It is spelled as the catalog has it and must match that spelling.
    const char* captionKey;
};

void PrintTo(const DeleteOneCase& c, std::ostream* out) {
    *out << PaneName(c.pane) << (c.answer == BoxAnswer::Yes ? ", Yes" : ", No");
}

class DeleteOneTest : public DeviceBrowserTest,
                      public ::testing::WithParamInterface<DeleteOneCase> {};

TEST_P(DeleteOneTest, AsksByNameAndDeletesOnlyOnYes) {
    const DeleteOneCase c = GetParam();
    // The folder is not empty, so answering Yes must remove what it contains as well. KEEP shows
    // that its neighbour is left alone.
    WriteBytes(AreaC() / "OLD" / "inside.txt", "x");
    MakeFolder(AreaC() / "KEEP");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The answer is set before the command, because the question is asked and answered while the
    // command runs; its box is already recorded when the call returns.
    m_answer = c.answer;
    if (c.pane == Pane::Tree) {
        Tree().setCurrentItem(Child(Top(0), "OLD"));
        ASSERT_TRUE(RunInTree(cmd::kFileDelete));
    } else {
        SelectInList({"OLD"});
        ASSERT_TRUE(RunInList(cmd::kFileDelete));
    }
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", c.captionKey));
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("'OLD' ") + T("ETC", "IDS_DELETE_THE_ITEM"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Question);
    EXPECT_EQ(m_boxes[0].buttons, BoxButtons::YesNo);
    ASSERT_TRUE(TickUntilIdle());

    if (c.answer == BoxAnswer::Yes) {
        EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"KEEP"}));
        EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"KEEP"}));
        // The folder that held it is shown.
        EXPECT_EQ(Tree().currentItem(), Top(0));
        EXPECT_EQ(ListNames(), (std::vector<QString>{"KEEP"}));
    } else {
        // After No, the count shows that no delete was even queued, and the checks below show that
        // the disk and the tree are as before.
        EXPECT_EQ(Frame().DeleteCount(), 0);
        EXPECT_EQ(EntryNames(AreaC() / "OLD"), (std::vector<std::string>{"inside.txt"}));
        EXPECT_EQ(ChildLabels(Top(0)), (std::vector<QString>{"KEEP", "OLD"}));
    }
    EXPECT_EQ(m_boxes.size(), 1u) << "no message after the question";
}

// Both panes with both answers, four cases. The caption key depends on the pane and not on the
// answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteOneTest,
    ::testing::Values(DeleteOneCase{Pane::Tree, BoxAnswer::Yes, "IDS_DELETE_A_FILE"},
                      DeleteOneCase{Pane::List, BoxAnswer::Yes, "IDS_FILE_DELEDTED"},
                      DeleteOneCase{Pane::Tree, BoxAnswer::No, "IDS_DELETE_A_FILE"},
                      DeleteOneCase{Pane::List, BoxAnswer::No, "IDS_FILE_DELEDTED"}),
    [](const auto& param) {
        // Joins pane and answer, as in "FromTreeAnsweredYes". The text from PrintTo has a comma
        // and a blank and could not serve as a test name.
        return std::string(PaneName(param.param.pane)) +
               (param.param.answer == BoxAnswer::Yes ? "AnsweredYes" : "AnsweredNo");
    });

// The question for several items is built differently from language to language, so the table
// holds the finished sentence and not its parts.
struct DeleteManyCase {
    int languageId;
    const char* languageFile;
    const char* question;  // UTF-8
    BoxAnswer answer;
};

void PrintTo(const DeleteManyCase& c, std::ostream* out) {
    *out << c.languageFile;
}

class DeleteManyTest : public DeviceBrowserTest,
                       public ::testing::WithParamInterface<DeleteManyCase> {};

TEST_P(DeleteManyTest, QuestionFollowsTheLanguage) {
    const DeleteManyCase c = GetParam();
    MakeFolder(AreaC() / "DIR");
    WriteBytes(AreaC() / "one.txt", "1");
    WriteBytes(AreaC() / "two.txt", "2");
    WriteBytes(AreaC() / "stay.txt", "3");
    Start start;
    start.languageId = c.languageId;
    start.languageFile = c.languageFile;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    m_answer = c.answer;
    // Three of the four entries are chosen, one of them a folder. It counts like a file, which
    // gives the 3 in the question, and stay.txt must outlast the delete.
    SelectInList({"DIR", "one.txt", "two.txt"});

    ASSERT_TRUE(RunInList(cmd::kFileDelete));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_FILE_DELEDTED"));
    EXPECT_EQ(m_boxes[0].buttons, BoxButtons::YesNo);
    ASSERT_TRUE(TickUntilIdle());
    if (c.answer == BoxAnswer::Yes) {
        EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"stay.txt"}));
        EXPECT_EQ(ListNames(), (std::vector<QString>{"stay.txt"}));
    } else {
        EXPECT_EQ(EntryNames(AreaC()),
                  (std::vector<std::string>{"DIR", "one.txt", "stay.txt", "two.txt"}));
        EXPECT_EQ(ListNames(), (std::vector<QString>{"DIR", "one.txt", "stay.txt", "two.txt"}));
    }
    EXPECT_EQ(m_boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DeleteManyTest,
    ::testing::Values(
        // The first 26 bytes of IDS_DELETE_A_FILE, then the count.
        DeleteManyCase{1033, "KEMO_eng.TXT", "Do you want to delete the 3 files?", BoxAnswer::Yes},
        // The count, IDS_ITEMS and IDS_DELETE_A_FILE.
        DeleteManyCase{1042, "KEMO_kor.txt", "3 개의 항목을 삭제하시겠습니까?", BoxAnswer::No}),
    [](const auto& param) {
        // Every number but 1042 is called English here. A case in a third language needs its own
        // branch, since two tests of one suite cannot share a name.
        return param.param.languageId == 1042 ? std::string("Korean") : std::string("English");
    });

// ---- upload -----------------------------------------------------------------------------------

TEST_F(DeviceOperationsTest, UploadBringsEveryByteToThePcFolder) {
    const std::string first = PatternBytes(1000, 1);
    const std::string second = PatternBytes(2000, 2);
    WriteBytes(AreaC() / "first.bin", first);
    WriteBytes(AreaC() / "second.bin", second);
    WriteBytes(AreaC() / "left.bin", "not chosen");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The PC folder is where the upload writes, so it is set before the command runs.
    Doc().SetPcPath(QString::fromStdString(PcFolder().string()));
    SelectInList({"first.bin", "second.bin"});

    ASSERT_TRUE(RunInList(cmd::kFileUpload));

    // These are read before the first timer step: the command adds up the work beforehand, 1000
    // and 2000 bytes in 2 files. left.bin is not chosen and adds nothing.
    EXPECT_EQ(Frame().m_nTransferTotal, 3000u);
    EXPECT_EQ(Frame().TransferCount(), 2);
    EXPECT_FALSE(Frame().Router().StateOf(cmd::kCheckConnection).enabled) << "busy while it runs";
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(PcFolder()), (std::vector<std::string>{"first.bin", "second.bin"}));
    EXPECT_EQ(ReadBytes(PcFolder() / "first.bin"), first);
    EXPECT_EQ(ReadBytes(PcFolder() / "second.bin"), second);
    // The command is available again once the transfer is over, so the busy state ends with the
    // work.
    EXPECT_TRUE(Frame().Router().StateOf(cmd::kCheckConnection).enabled);
}

}  // namespace
}  // namespace kemo::app::test
