// SPDX-License-Identifier: MIT
// Deleting on the PC side leaves alone what is not the user's choice: files that links point
// to, their modes, and other mounted file systems; a delete goes to the Trash unless the user
// asks for it to be permanent.

#include <sys/mount.h>
#include <unistd.h>

#include <QTreeWidget>

#include <cerrno>
#include <cstring>

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// A bind mount that goes with the fixture.
class ScopedBindMount {
public:
    // A refused mount does not throw: errno is kept, or 0 on success, so the test can skip and
    // give the reason. Both directories must exist before the call.
    ScopedBindMount(const fs::path& source, const fs::path& target)
        : m_target(target),
          m_error(::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0 ? 0
                                                                                          : errno) {
    }
    // Only a mount made here is undone. MNT_DETACH takes it out of the tree at once even if
    // something still has a file open in it, so the target is a plain folder again when the
    // fixture cleans up.
    ~ScopedBindMount() {
        if (m_error == 0) {
            ::umount2(m_target.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same target a second time.
    ScopedBindMount(const ScopedBindMount&) = delete;
    ScopedBindMount& operator=(const ScopedBindMount&) = delete;
    bool Mounted() const { return m_error == 0; }
    std::string Error() const { return std::strerror(m_error); }

private:
    fs::path m_target;
    int m_error;
};

// SetUp gives docs one file of its own and two links that lead out to Root()/elsewhere, beside a
// plain a.txt. The tests send a delete command to the list or the tree, then compare the disk, the
// panes and the recorded boxes.
class PcDeleteSafetyTest : public PcTest {
protected:
    void SetUp() override {
        WriteBytes(Root() / "elsewhere" / "precious.txt", "precious");
        // The mode is cut down after the content is written, as a read-only file could not be
        // opened for writing. Owner-read alone also makes a chmod that went through a link show
        // up.
        fs::permissions(Root() / "elsewhere" / "precious.txt", fs::perms::owner_read);
        WriteBytes(Pc("docs/own.txt"), "own");
        fs::create_symlink(Root() / "elsewhere" / "precious.txt", Pc("docs/link.txt"));
        fs::create_directory_symlink(Root() / "elsewhere", Pc("docs/folder-link"));
        WriteBytes(Pc("a.txt"), "alpha");
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
        ASSERT_EQ(Shown(), (Names{"docs", "a.txt"}));
    }
    void ExpectElsewhereUntouched() {
        EXPECT_EQ(EntryNames(Root() / "elsewhere"), Names{"precious.txt"});
        EXPECT_EQ(ReadBytes(Root() / "elsewhere" / "precious.txt"), "precious");
        EXPECT_EQ(fs::status(Root() / "elsewhere" / "precious.txt").permissions() & fs::perms::all,
                  fs::perms::owner_read)
            << "the mode of a file a link points to stays as it was";
    }
};

TEST_F(PcDeleteSafetyTest, PermanentDeleteOfAFolderRemovesLinksButNotWhatTheyPointTo) {
    Select({"docs"});
    List().OnCommand(cmd::kFileDeletePermanently);
    // Fatal, because the next line reads m_boxes[0]. The single box is the question, and the
    // delete goes on after it.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("'docs' ") + Named("ETC", "IDS_DELETE_THE_ITEM") +
                                   QStringLiteral("\n\n") +
                                   Named("ETC", "IDS_DELETE_IS_PERMANENT"));
    EXPECT_EQ(EntryNames(Pc()), Names{"a.txt"});
    EXPECT_EQ(Shown(), Names{"a.txt"});
    ExpectElsewhereUntouched();
}

TEST_F(PcDeleteSafetyTest, PermanentDeleteOfALinkToAReadOnlyFileLeavesTheFileAndItsMode) {
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc("docs")));
    Select({"link.txt"});
    List().OnCommand(cmd::kFileDeletePermanently);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(EntryNames(Pc("docs")), (Names{"folder-link", "own.txt"}));
    // Removing a link needs no change to its target, so making the file writable first would reach
    // through the link and show here as a changed mode.
    ExpectElsewhereUntouched();
}

TEST_F(PcDeleteSafetyTest, DeleteFromTheTreePutsTheFolderInTheTrashUnderTheHome) {
    // docs is looked up once its parent is expanded, so that there is a node for it to find.
    Tree().Tree()->currentItem()->setExpanded(true);
    const auto nodes = Tree().FindNodesByPath(Q(Pc("docs")));
    ASSERT_EQ(nodes.size(), 1u);
    Tree().Tree()->setCurrentItem(nodes[0]);
    Tree().OnCommand(cmd::kFileDelete);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("'docs' ") + Named("ETC", "IDS_DELETE_THE_ITEM") +
                                   QStringLiteral("\n\n") +
                                   Named("ETC", "IDS_DELETE_GOES_TO_TRASH"));
    EXPECT_EQ(EntryNames(Pc()), Names{"a.txt"});
    EXPECT_EQ(EntryNames(TrashFiles() / "docs"), (Names{"folder-link", "link.txt", "own.txt"}));
    EXPECT_EQ(ReadBytes(TrashFiles() / "docs" / "own.txt"), "own");
    EXPECT_TRUE(Tree().FindNodesByPath(Q(Pc("docs"))).empty());
    ExpectElsewhereUntouched();
}

TEST_F(PcDeleteSafetyTest, AFolderWithAMountInsideIsRefusedAndNothingIsDeleted) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a bind mount needs root; this runs as uid " << ::geteuid();
    }
    WriteBytes(Root() / "mounted" / "theirs.txt", "theirs");
    // The mount point lies two levels below the selected folder, so a look at docs and its direct
    // children alone would miss it. before.txt sits beside it to show whether a delete had begun
    // before the mount was met.
    fs::create_directories(Pc("docs/inner/mountpoint"));
    WriteBytes(Pc("docs/inner/before.txt"), "before");
    // This needs a name: an unnamed temporary would unmount at the end of the statement, before
    // the loop runs.
    const ScopedBindMount mount(Root() / "mounted", Pc("docs/inner/mountpoint"));
    if (!mount.Mounted()) {
        GTEST_SKIP() << "the bind mount was refused: " << mount.Error();
    }
    for (const int command : {cmd::kFileDelete, cmd::kFileDeletePermanently}) {
        // Boxes pile up across commands, so each round starts with none. The refusal leaves the
        // tree as it was, which lets the second command meet the same state.
        m_boxes.clear();
        Select({"docs"});
        List().OnCommand(command);
        EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_DELETE_A_FILE"),
                                              QStringLiteral("'docs' ") +
                                                  Named("ETC", "IDS_FOLDER_HOLDS_A_MOUNT")}}))
            << "refused before anything is asked";
        EXPECT_EQ(ReadBytes(Root() / "mounted" / "theirs.txt"), "theirs");
        // Read through the mount point, this also shows that the mount itself is still in place.
        EXPECT_EQ(ReadBytes(Pc("docs/inner/mountpoint/theirs.txt")), "theirs");
        EXPECT_EQ(ReadBytes(Pc("docs/inner/before.txt")), "before");
        EXPECT_EQ(ReadBytes(Pc("docs/own.txt")), "own");
        EXPECT_EQ(EntryNames(TrashFiles()), Names{});
        EXPECT_EQ(Shown(), (Names{"docs", "a.txt"}));
    }
}

}  // namespace
}  // namespace kemo::app::test
