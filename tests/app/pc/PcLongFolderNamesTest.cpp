// SPDX-License-Identifier: MIT
// A folder download whose folders have names longer than the recorder keeps: every folder
// arrives under its name cut to 38 characters, and every file below it arrives too.

#include "PcHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

using PcLongFolderNamesTest = PcTest;

// Builds a folder tree on the PC side, selects its top folder and runs the folder download into
// the emulated recorder's VOICE folder. The tree nests three long folder names and adds a long
// file name and an empty folder. Once the scheduler has finished, the names at each level and the
// bytes of the four files are compared with what was written.
TEST_F(PcLongFolderNamesTest, TheFilesArriveUnderTheCutFolderNames) {
    const std::string top(45, 't');
    const std::string sub(60, 's');
    // 41 characters long. The closing "2" lies beyond the cut, so the expected name is 38 times
    // "d" without it.
    const std::string deeper = std::string(40, 'd') + "2";
    // 54 characters with the extension. The cut shortens the stem and keeps ".bin": 34 + 4 = 38.
    const std::string longFile = std::string(50, 'f') + ".bin";
    WriteBytes(Pc(top + "/a.bin"), std::string(3000, 'a'));
    WriteBytes(Pc(top + "/" + sub + "/b.bin"), std::string(2000, 'b'));
    WriteBytes(Pc(top + "/" + sub + "/" + deeper + "/c.bin"), std::string(1500, 'c'));
    WriteBytes(Pc(top + "/" + sub + "/" + longFile), std::string(1200, 'f'));
    // 39 characters, one over the limit, and empty. A folder without files must still be created.
    fs::create_directories(Pc(top + "/" + std::string(39, 'e')));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ShowPcFolder(Pc()));
    Doc().SetDevicePath(QStringLiteral("D:\\VOICE"));
    Select({top});

    List().OnCommand(cmd::kFolderDownload);
    ASSERT_TRUE(RunScheduler());

    // Names are cut without a message box.
    EXPECT_EQ(m_boxes, std::vector<Box>{});
    const fs::path voice = AreaD() / "VOICE";
    const std::string topCut(38, 't');
    const std::string subCut(38, 's');
    const std::string deeperCut(38, 'd');
    EXPECT_EQ(EntryNames(voice), Names{topCut});
    EXPECT_EQ(EntryNames(voice / topCut), (Names{"a.bin", std::string(38, 'e'), subCut}));
    EXPECT_EQ(EntryNames(voice / topCut / subCut),
              (Names{"b.bin", deeperCut, std::string(34, 'f') + ".bin"}));
    EXPECT_EQ(EntryNames(voice / topCut / subCut / deeperCut), Names{"c.bin"});
    EXPECT_EQ(EntryNames(voice / topCut / std::string(38, 'e')), Names{});
    EXPECT_EQ(ReadBytes(voice / topCut / "a.bin"), std::string(3000, 'a'));
    EXPECT_EQ(ReadBytes(voice / topCut / subCut / "b.bin"), std::string(2000, 'b'));
    EXPECT_EQ(ReadBytes(voice / topCut / subCut / deeperCut / "c.bin"), std::string(1500, 'c'));
    EXPECT_EQ(ReadBytes(voice / topCut / subCut / (std::string(34, 'f') + ".bin")),
              std::string(1200, 'f'));
    EXPECT_EQ(Frame().m_bIdle, 1);
}

}  // namespace
}  // namespace kemo::app::test
