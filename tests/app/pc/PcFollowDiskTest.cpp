// SPDX-License-Identifier: MIT
// The PC side follows the disk: what another program makes, renames or deletes in the folder
// shown, or in a folder open in the tree, shows there without a key press, in its sorted place,
// and the selection stays on the same entries.

#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "PcHarness.h"
#include "app/frame/MainFrame.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// Checks that the PC list and tree pick up changes made on disk by a separate shell process. Each
// test lays out files, starts the program, shows the folder and only then runs the command, so
// what appears can come only from following the disk. One parameterised test runs the same steps
// for each row of the table, while a second test makes the change during a label edit. Both let
// the event loop run until the expected names appear.
void RunElsewhere(const fs::path& folder, const char* command) {
    QProcess other;
    other.setWorkingDirectory(QString::fromStdString(folder.string()));
    other.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QLatin1String(command)});
    ASSERT_TRUE(other.waitForFinished());
    ASSERT_EQ(other.exitCode(), 0);
}

struct DiskChange {
    const char* name;
    const char* command;  // run by another program in the folder shown
    Names shown;          // the list afterwards, sorted by name, folders first
    Names subfolders;     // the tree's node of the folder afterwards
};

void PrintTo(const DiskChange& change, std::ostream* out) {
    *out << change.name;
}

class PcFollowDiskTest : public PcTest, public ::testing::WithParamInterface<DiskChange> {
protected:
    // The result is empty both when the tree has no node for the folder and when its node has no
    // children. The names come in the order of the nodes, so comparing them also checks the
    // sorting.
    Names Subfolders(const fs::path& folder) const {
        Names names;
        const auto nodes = Tree().FindNodesByPath(Q(folder));
        if (!nodes.empty()) {
            for (int i = 0; i < nodes.front()->childCount(); ++i) {
                names.push_back(nodes.front()->child(i)->text(0).toStdString());
            }
        }
        return names;
    }
    Names Selected() const {
        Names names;
        for (int row : List().SelectedRows()) {
            names.push_back(List().Model()->item(row, 0)->text().toStdString());
        }
        return names;
    }
};

TEST_P(PcFollowDiskTest, ShowsWithoutAKeyPressInItsSortedPlaceKeepingTheSelection) {
    const DiskChange& change = GetParam();
    WriteBytes(Pc("a.txt"), "a");
    WriteBytes(Pc("c.txt"), "c");
    fs::create_directories(Pc("sub"));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
    const auto nodes = Tree().FindNodesByPath(Q(Pc()));
    ASSERT_FALSE(nodes.empty());
    // The node must be open, because the tree promises to follow only the folder shown and the
    // open ones.
    nodes.front()->setExpanded(true);
    Select({"c.txt"});
    ASSERT_EQ(Shown(), (Names{"sub", "a.txt", "c.txt"}));
    ASSERT_EQ(Subfolders(Pc()), Names{"sub"});

    ASSERT_NO_FATAL_FAILURE(RunElsewhere(Pc(), change.command));

    // Waiting keeps the event loop running, which the program needs to notice the change. The
    // whole list is compared, order included. The tree is then checked without a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == change.shown; }))
        << "the list shows " << ::testing::PrintToString(Shown());
    EXPECT_EQ(Subfolders(Pc()), change.subfolders);
    // The selection has to follow the name and not the row: in FileMade c.txt moves from row 2 to
    // row 3.
    EXPECT_EQ(Selected(), Names{"c.txt"});
    EXPECT_TRUE(m_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PcFollowDiskTest,
    ::testing::Values(
        DiskChange{"FileMade", "printf b > b.txt", {"sub", "a.txt", "b.txt", "c.txt"}, {"sub"}},
        DiskChange{"FileRenamed", "mv a.txt d.txt", {"sub", "c.txt", "d.txt"}, {"sub"}},
        DiskChange{"FileDeleted", "rm a.txt", {"sub", "c.txt"}, {"sub"}},
        DiskChange{"FolderMade", "mkdir Bee", {"Bee", "sub", "a.txt", "c.txt"}, {"Bee", "sub"}},
        DiskChange{"FolderDeleted", "rmdir sub", {"a.txt", "c.txt"}, {}}),
    [](const ::testing::TestParamInfo<DiskChange>& change) { return change.param.name; });

class PcFollowWhileEditingTest : public PcTest {};

TEST_F(PcFollowWhileEditingTest, AnOpenLabelEditorStaysAndTheChangeShowsAfterTheRename) {
    WriteBytes(Pc("a.txt"), "a");
    WriteBytes(Pc("c.txt"), "c");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
    auto* burst = Frame().findChild<QTimer*>(QStringLiteral("pcFollowBurst"));
    ASSERT_NE(burst, nullptr);
    // The spy is in place before the command runs, so a timeout that comes early is still counted.
    QSignalSpy burstEnded(burst, &QTimer::timeout);
    List().BeginRename(0);
    ASSERT_NE(OpenEditor(List().DetailsView()), nullptr);

    ASSERT_NO_FATAL_FAILURE(RunElsewhere(Pc(), "printf b > b.txt"));
    ASSERT_TRUE(burstEnded.wait()) << "the change was seen";
    EXPECT_NE(OpenEditor(List().DetailsView()), nullptr) << "the label is still being edited";
    // The timer has fired, yet b.txt must not be listed while the editor is open.
    EXPECT_EQ(Shown(), (Names{"a.txt", "c.txt"}));

    TypeIntoEditor(List().DetailsView(), QStringLiteral("d.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Shown() == Names{"b.txt", "c.txt", "d.txt"};
    })) << "the list shows "
        << ::testing::PrintToString(Shown());
    EXPECT_TRUE(fs::exists(Pc("d.txt")));
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
}  // namespace kemo::app::test
