// SPDX-License-Identifier: MIT
// Renaming a recorder folder from the tree to a name longer than the recorder keeps: the
// recorder stores it cut to 38 characters, so the cut name is the one that must be free.
#include <QLineEdit>
#include <QTreeWidget>

#include <ostream>
#include <string>
#include <vector>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceTreeView.h"

namespace kemo::app::test {
namespace {

using Names = std::vector<std::string>;
using Labels = std::vector<QString>;

class TreeRenameLongNamesTest : public DeviceBrowserTest {
protected:
    // Opens the editor on C:\ONE and types the name.
    void RenameOneTo(const QString& name) {
        Tree().setCurrentItem(Child(Top(0), "ONE"));
        ASSERT_EQ(Doc().GetDevicePath(), QStringLiteral("C:\\ONE"));
        ASSERT_TRUE(RunInTree(cmd::kFileRename));
        TypeIntoEditor(&Tree(), name);
    }

    const std::string m_cut = std::string(38, 'n');
};

// Typed names the recorder would store as 38 n: far longer, and one character too long.
struct CutNameCase {
    const char* name;
    int typedLength;
};

void PrintTo(const CutNameCase& row, std::ostream* out) {
    *out << row.name;
}

class TreeRenameToACutNameTest : public TreeRenameLongNamesTest,
                                 public ::testing::WithParamInterface<CutNameCase> {};

TEST_P(TreeRenameToACutNameTest, ThatOfAnExistingFolderIsRefusedAndEditedAgain) {
    MakeFolder(AreaC() / "ONE");
    MakeFolder(AreaC() / m_cut);
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    ASSERT_NO_FATAL_FAILURE(RenameOneTo(QString(GetParam().typedLength, QLatin1Char('n'))));

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, T("MESSAGE_CAPTION", "IDS_RENAME"));
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("'") + QString::fromStdString(m_cut) +
                                   QStringLiteral("'") + T("ETC", "IDS_THE_SAME_FILE_NAME_EXISTS"));
    EXPECT_EQ(m_boxes[0].icon, BoxIcon::Stop);
    EXPECT_FALSE(Frame().TimerActive()) << "nothing was sent";
    EXPECT_EQ(EntryNames(AreaC()), (Names{"ONE", m_cut}));
    EXPECT_EQ(ChildLabels(Top(0)), (Labels{"ONE", QString::fromStdString(m_cut)}));
    QLineEdit* editor = OpenEditor(&Tree());
    ASSERT_NE(editor, nullptr) << "editing starts again";
    EXPECT_EQ(editor->text(), QStringLiteral("ONE"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, TreeRenameToACutNameTest,
                         ::testing::Values(CutNameCase{"Sixty", 60}, CutNameCase{"ThirtyNine", 39}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TreeRenameLongNamesTest, AFreeLongNameIsStoredCutAndTheNodeShowsIt) {
    MakeFolder(AreaC() / "ONE");
    WriteBytes(AreaC() / "ONE" / "memo.wav", "memo");
    MakeFolder(AreaC() / (m_cut.substr(0, 37) + "m"));  // shares all but the last kept character
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    ASSERT_NO_FATAL_FAILURE(RenameOneTo(QString(60, QLatin1Char('n'))));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(EntryNames(AreaC()), (Names{m_cut.substr(0, 37) + "m", m_cut}));
    EXPECT_EQ(ReadBytes(AreaC() / m_cut / "memo.wav"), "memo");
    EXPECT_NE(Child(Top(0), QString::fromStdString(m_cut)), nullptr)
        << "the node has the name the recorder stored";
    EXPECT_EQ(Child(Top(0), "ONE"), nullptr);
}

}  // namespace
}  // namespace kemo::app::test
