// SPDX-License-Identifier: MIT
// SD card initialisation, system installation and firmware update as the Recorder menu runs
// them: each asks first and sends nothing without a Yes.

#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"
#include "app/paths/PathHelpers.h"
#include "tests/app/pc/PcHarness.h"

namespace kemo::app::test {
namespace {

// A SYSTEM folder beside the program for the length of a test.
class ScopedSystemFolder {
public:
    // Whatever an earlier run left at this path is deleted first, so only the files a test writes
    // itself can be installed. remove_all on a path that does not exist is no error.
    ScopedSystemFolder() : m_path(fs::path(ProgramFolder().toStdString()) / "SYSTEM") {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    // A destructor must not throw, or the program ends at once. Hence the error_code form of
    // remove_all, whose result is dropped.
    ~ScopedSystemFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // A copy would hold the same path, and the first of the two to go would delete the folder
    // while the other still needs it.
    ScopedSystemFolder(const ScopedSystemFolder&) = delete;
    ScopedSystemFolder& operator=(const ScopedSystemFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

struct DialogSeen {
    QString caption;
    QString filter;
    QString folder;
};

// The file dialog is replaced by a hook that notes what it was asked in m_dialogs and returns
// m_chosenFile, so no test waits for a user. Questions and results are read from m_boxes, and the
// effect on the recorder from its folders below Root().
class MaintenanceTest : public PcTest {
protected:
    // Both storage areas get known contents before the program starts. A test can then tell an
    // area left alone (OLD and VOICE on D, old.bin on C) from one that was formatted.
    void SetUp() override {
        WriteBytes(AreaD() / "VOICE" / "memo.wav", "memo");
        WriteBytes(AreaD() / "OLD" / "song.mp3", "song");
        WriteBytes(Root() / "recorder" / "C" / "old.bin", "old system");
        // The lambda holds this and reads m_chosenFile when the dialog is asked for, so a test may
        // set the file any time before it runs the command.
        SetFileDialogHook(
            [this](const QString& caption, const QString& filter, const QString& folder) {
                m_dialogs.push_back({caption, filter, folder});
                return m_chosenFile;
            });
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    // The hook refers to this fixture object and must be gone before the object is destroyed.
    void TearDown() override { SetFileDialogHook(nullptr); }
    // A command that is disabled is not executed. The ASSERT leaves only Run, not the test that
    // called it, so the test's own checks still follow.
    void Run(int command) {
        ASSERT_TRUE(Frame().Router().StateOf(command).enabled) << command;
        Frame().Router().Execute(command);
    }
    fs::path AreaC() const { return Root() / "recorder" / "C"; }
    Box Question(const char* caption, const char* text) const {
        return {Named("MESSAGE_CAPTION", caption), Named("LOADSTRING", text), BoxIcon::Question,
                BoxButtons::YesNo};
    }

    std::vector<DialogSeen> m_dialogs;
    // Left null, it is the answer of a dialog that was cancelled.
    QString m_chosenFile;
};

// The answer is set before Run because the question is answered while the command executes. Then
// one box, no running timer and the two folders from SetUp together show that nothing was started.
TEST_F(MaintenanceTest, SdCardInitialisationAnsweredNoSendsNothing) {
    m_answer = BoxAnswer::No;
    Run(cmd::kInitSdCard);
    EXPECT_EQ(m_boxes, (std::vector<Box>{Question("IDS_SD_MEMORY_FORMAT", "IDS_MSG_SD_INIT")}));
    EXPECT_FALSE(Frame().TimerActive());
    EXPECT_EQ(EntryNames(AreaD()), (Names{"OLD", "VOICE"}));
}

TEST_F(MaintenanceTest, SdCardInitialisationLeavesTheThreeFoldersAndSaysSo) {
    Run(cmd::kInitSdCard);
    ASSERT_TRUE(RunScheduler());
    // VOICE was there before, so its name alone says little. That it is now empty, without
    // memo.wav, shows that the old contents went.
    EXPECT_EQ(EntryNames(AreaD()), (Names{"MP3", "VIDEO", "VOICE"}));
    EXPECT_EQ(EntryNames(AreaD() / "VOICE"), Names{});
    EXPECT_EQ(m_boxes, (std::vector<Box>{
                           Question("IDS_SD_MEMORY_FORMAT", "IDS_MSG_SD_INIT"),
                           {Named("MESSAGE_CAPTION", "IDS_SD_MEMORY_FORMAT"),
                            Named("LOADSTRING", "IDS_MSG_FORMATSUCCESS"), BoxIcon::Information}}));
}

// There is a boot.bin to install, so the No is what stops the command and not an empty SYSTEM
// folder.
TEST_F(MaintenanceTest, SystemInstallationAnsweredNoSendsNothing) {
    const ScopedSystemFolder system;
    WriteBytes(system.Path() / "boot.bin", "boot");
    m_answer = BoxAnswer::No;
    Run(cmd::kInitSystem);
    EXPECT_EQ(m_boxes, (std::vector<Box>{Question("IDS_FACTORY_DEFAULT", "IDS_MSG_SYSTEM_INIT")}));
    EXPECT_FALSE(Frame().TimerActive());
    EXPECT_EQ(EntryNames(AreaC()), Names{"old.bin"});
}

// That old.bin is gone shows the format, and the two files show the copy that follows it. The
// folder SYSTEM arrives as "system", while FONTS below it keeps its capitals. The files differ in
// length, 5000 and 3000 bytes, so one stored in place of the other would be noticed.
TEST_F(MaintenanceTest, SystemInstallationFormatsAndCopiesTheSystemFolder) {
    const ScopedSystemFolder system;
    WriteBytes(system.Path() / "boot.bin", PatternBytes(5000, 1));
    WriteBytes(system.Path() / "FONTS" / "font.bin", PatternBytes(3000, 2));
    Run(cmd::kInitSystem);
    ASSERT_TRUE(RunScheduler());
    EXPECT_EQ(EntryNames(AreaC()), Names{"system"});
    EXPECT_TRUE(HoldsBytes(AreaC() / "system" / "boot.bin", PatternBytes(5000, 1)));
    EXPECT_TRUE(HoldsBytes(AreaC() / "system" / "FONTS" / "font.bin", PatternBytes(3000, 2)));
    EXPECT_EQ(m_boxes, (std::vector<Box>{Question("IDS_FACTORY_DEFAULT", "IDS_MSG_SYSTEM_INIT"),
                                         {Named("MESSAGE_CAPTION", "IDS_FACTORY_DEFAULT"),
                                          Named("LOADSTRING", "IDS_MSG_SYSTEMINIT_SUCCESS"),
                                          BoxIcon::Information}}));
}

// The files f0 to f1000 are one folder level of 1001 entries. The error is the only box, so the
// count is taken before the question is even asked. Found out after the format, it would leave the
// recorder without its old system and without a new one.
TEST_F(MaintenanceTest, ASystemFolderLargerThanTheQueuesIsRefusedBeforeTheFormat) {
    const ScopedSystemFolder system;
    for (int i = 0; i < 1001; ++i) {
        WriteBytes(system.Path() / ("f" + std::to_string(i)), "x");
    }
    Run(cmd::kInitSystem);
    EXPECT_EQ(m_boxes, (std::vector<Box>{{Named("MESSAGE_CAPTION", "IDS_FILE_NUMBER_ERROR"),
                                          Named("LOADSTRING", "IDS_MSG_TOO_MANY_ITEMS")}}));
    EXPECT_FALSE(Frame().TimerActive()) << "no format was sent";
    EXPECT_EQ(EntryNames(AreaC()), Names{"old.bin"}) << "the system storage keeps its files";
    // A refused plan leaves nothing in either queue that a later operation could send.
    EXPECT_EQ(Frame().FolderCount(), 0);
    EXPECT_EQ(Frame().TransferCount(), 0);
}

TEST_F(MaintenanceTest, FirmwareUpdateAnsweredNoOpensNoDialog) {
    m_answer = BoxAnswer::No;
    Run(cmd::kFirmwareUpdate);
    EXPECT_EQ(m_boxes,
              (std::vector<Box>{Question("IDS_FIRMWARE_UPDATE", "IDS_MSG_WARNING_FIRMUPDATE")}));
    EXPECT_TRUE(m_dialogs.empty());
}

// m_chosenFile stays null, so the hook answers as a cancelled dialog does. The single box is the
// question asked before the dialog, and no result box follows it.
TEST_F(MaintenanceTest, FirmwareDialogCancelledSendsNothingAndSaysNothingMore) {
    Run(cmd::kFirmwareUpdate);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].caption, Named("ETC", "IDS_SELECT_A_FIRMWARE_FILE"));
    EXPECT_EQ(m_dialogs[0].folder, ProgramFolder()) << "it opens in the program folder";
    EXPECT_TRUE(m_dialogs[0].filter.startsWith(QStringLiteral("Program file (*.bin)")))
        << m_dialogs[0].filter.toStdString();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(EntryNames(Root() / "recorder" / "firmware"), Names{});
}

// The boxes and the stored image are checked straight after Run, without RunScheduler: unlike the
// two initialisations, this command has to be finished when Execute returns.
TEST_F(MaintenanceTest, FirmwareImageIsSentAndTheResultBoxHasNoIcon) {
    const std::string image = PatternBytes(70'000, 7);
    WriteBytes(Root() / "image.bin", image);
    m_chosenFile = Q(Root() / "image.bin");
    Run(cmd::kFirmwareUpdate);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1], (Box{Named("MESSAGE_CAPTION", "IDS_FIRMWARE_UPDATE"),
                               Named("LOADSTRING", "IDS_MSG_SUCC_FIRMUPDATE"), BoxIcon::None}));
    // The test does not fix the name under which the image is stored. It requires exactly one file
    // and compares the contents of that one.
    const Names images = EntryNames(Root() / "recorder" / "firmware");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(HoldsBytes(Root() / "recorder" / "firmware" / images[0], image));
}

// The file exists and was chosen, but has no bytes. The user gets the failure text in a second
// box, and the recorder's firmware folder stays empty.
TEST_F(MaintenanceTest, AnEmptyFirmwareFileIsAFailureAndNothingIsSent) {
    WriteBytes(Root() / "empty.bin", "");
    m_chosenFile = Q(Root() / "empty.bin");
    Run(cmd::kFirmwareUpdate);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1], (Box{Named("MESSAGE_CAPTION", "IDS_FIRMWARE_UPDATE"),
                               Named("LOADSTRING", "IDS_MSG_FAIL_FIRMUPDATE"), BoxIcon::None}));
    EXPECT_EQ(EntryNames(Root() / "recorder" / "firmware"), Names{});
}

}  // namespace
}  // namespace kemo::app::test
