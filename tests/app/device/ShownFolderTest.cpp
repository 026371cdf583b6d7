// SPDX-License-Identifier: MIT
// The recorder's file list shows the folder the tree has selected once an operation is over,
// keeps the entries selected by their names when it is read again, and a download goes to the
// folder on screen.
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

using Labels = std::vector<QString>;

class ShownFolderTest : public DeviceBrowserTest {
protected:
    CPcListView& PcList() { return *Frame().PcListView(); }

    void ClickNode(QTreeWidgetItem* node) {
        ASSERT_NE(node, nullptr);
        const QRect rect = Tree().visualItemRect(node);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, rect.center());
        Settle();
    }

    void DownloadFromPc(const QString& name) {
        Doc().ReadPcFolder(QString::fromStdString(PcFolder().string()));
        PcList().SelectByName(name);
        App().Router().SetActivePane(&PcList());
        ASSERT_TRUE(App().Router().Execute(cmd::kFileDownload));
        ASSERT_TRUE(TickUntilIdle());
    }

    Labels SelectedNames() {
        Labels names;
        for (const DeviceEntry* entry : List().SelectedEntries()) {
            names.push_back(entry->name);
        }
        return names;
    }
};

// ---- a folder chosen while an operation runs is the one listed after it -------------------------

struct ClickedMeanwhile {
    const char* name;
    int command;  // given from the list with memo.txt selected
};

void PrintTo(const ClickedMeanwhile& c, std::ostream* out) {
    *out << c.name;
}

class ClickedMeanwhileTest : public ShownFolderTest,
                             public ::testing::WithParamInterface<ClickedMeanwhile> {};

TEST_P(ClickedMeanwhileTest, TheListShowsTheTreesFolderAndADownloadGoesThere) {
    WriteBytes(AreaC() / "memo.txt", PatternBytes(300'000, 5));
    WriteBytes(AreaC() / "VOICE" / "take1.wav", "take one");
    WriteBytes(PcFolder() / "new.bin", "new file");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Doc().SetPcPath(QString::fromStdString(PcFolder().string()));
    SelectInList({"memo.txt"});
    ASSERT_TRUE(RunInList(GetParam().command));
    ASSERT_TRUE(Frame().OperationRunning());

    ClickNode(Child(Top(0), "VOICE"));
    ASSERT_TRUE(TickUntilIdle());

    EXPECT_EQ(Tree().currentItem(), Child(Top(0), "VOICE"));
    EXPECT_EQ(ListNames(), (Labels{"take1.wav"}));
    DownloadFromPc(QStringLiteral("new.bin"));
    EXPECT_TRUE(HoldsBytes(AreaC() / "VOICE" / "new.bin", "new file"));
    EXPECT_FALSE(fs::exists(AreaC() / "new.bin"));
    EXPECT_EQ(ListNames(), (Labels{"new.bin", "take1.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Operations, ClickedMeanwhileTest,
                         ::testing::Values(ClickedMeanwhile{"Upload", cmd::kFileUpload},
                                           ClickedMeanwhile{"Delete", cmd::kFileDelete}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- the entries selected stay selected when their folder is read again -------------------------

// How the folder shown is read again: F5, or the end of a batch that brings a.wav.
enum class ReadAgain { Refresh, Download };

void PrintTo(ReadAgain way, std::ostream* out) {
    *out << (way == ReadAgain::Refresh ? "Refresh" : "Download");
}

class ReadAgainTest : public ShownFolderTest, public ::testing::WithParamInterface<ReadAgain> {};

TEST_P(ReadAgainTest, KeepsTheSelectedEntriesByNameNotTheRows) {
    for (const char* name : {"b.wav", "c.wav", "d.wav"}) {
        WriteBytes(AreaC() / name, name);
    }
    WriteBytes(PcFolder() / "a.wav", "a.wav");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SelectInList({"b.wav", "d.wav"});

    // b.wav goes behind the program's back; a.wav comes above the others.
    fs::remove(AreaC() / "b.wav");
    if (GetParam() == ReadAgain::Refresh) {
        WriteBytes(AreaC() / "a.wav", "a.wav");
        ASSERT_TRUE(RunInList(cmd::kRefresh));
    } else {
        ASSERT_NO_FATAL_FAILURE(DownloadFromPc(QStringLiteral("a.wav")));
    }

    EXPECT_EQ(ListNames(), (Labels{"a.wav", "c.wav", "d.wav"}));
    EXPECT_EQ(SelectedNames(), (Labels{"d.wav"}));
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_TRUE(RunInList(cmd::kFileDelete));
    ASSERT_TRUE(TickUntilIdle());
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes[0].text, "'d.wav' " + T("ETC", "IDS_DELETE_THE_ITEM"));
    EXPECT_EQ(EntryNames(AreaC()), (std::vector<std::string>{"a.wav", "c.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ReadAgainTest,
                         ::testing::Values(ReadAgain::Refresh, ReadAgain::Download),
                         [](const auto& row) {
                             return std::string(row.param == ReadAgain::Refresh ? "Refresh"
                                                                                : "Download");
                         });

}  // namespace
}  // namespace kemo::app::test
