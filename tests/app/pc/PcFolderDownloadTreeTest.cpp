// SPDX-License-Identifier: MIT
// After a folder download the device tree shows the folders it made under the folder the user
// looks at, so they can be opened from the tree as well as from the list.

#include <QTreeWidgetItem>

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

using PcFolderDownloadTreeTest = PcTest;

std::vector<QString> ChildLabels(const QTreeWidgetItem* node) {
    std::vector<QString> labels;
    for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
        labels.push_back(node->child(i)->text(0));
    }
    return labels;
}

TEST_F(PcFolderDownloadTreeTest, TheMadeFolderAppearsUnderTheCurrentNode) {
    fs::create_directories(AreaD() / "VOICE");
    WriteBytes(Pc("Project notes/a.txt"), "a");
    WriteBytes(Pc("Project notes/2026/b.txt"), "b");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
    CDeviceTreeCtrl* tree = Frame().DeviceTreeView()->Tree();
    QTreeWidgetItem* sdCard = tree->FindNodeByPath(QStringLiteral("D:\\"));
    ASSERT_NE(sdCard, nullptr);
    sdCard->setExpanded(true);
    QTreeWidgetItem* voice = tree->FindNodeByPath(QStringLiteral("D:\\VOICE\\"));
    ASSERT_NE(voice, nullptr);
    tree->SelectNode(voice);
    ASSERT_EQ(Doc().GetDevicePath(), QStringLiteral("D:\\VOICE"));
    Select({"Project notes"});

    List().OnCommand(cmd::kFolderDownload);
    ASSERT_TRUE(RunScheduler());

    EXPECT_EQ(m_boxes, std::vector<Box>{});
    EXPECT_EQ(ReadBytes(AreaD() / "VOICE" / "Project notes" / "2026" / "b.txt"), "b");
    voice = tree->FindNodeByPath(QStringLiteral("D:\\VOICE\\"));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(ChildLabels(voice), std::vector<QString>{QStringLiteral("Project notes")});
    EXPECT_EQ(tree->CurrentNode(), voice) << "the user still looks at the same folder";
}

}  // namespace
}  // namespace kemo::app::test
