// SPDX-License-Identifier: MIT
// The window's import of new recordings: Ctrl+I says what is new and imports it under the
// progress window; a recorder plugged in is offered on the bar, or imported at once, as the
// profile's setting says.
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "DeviceBrowserHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/MainFrame.h"
#include "app/frame/RecorderWatcher.h"
#include "app/import/ImportBar.h"
#include "app/import/PlugInSetting.h"
#include "app/windows/TransferProgressDlg.h"

namespace kemo::app::test {
namespace {

// Runs the import of new recordings against a simulated recorder and checks what lands in a PC
// folder. A test places recordings with Recordings(), starts the program, then triggers the import
// by Ctrl+I, by command, or by Plug() followed by a poll of the watcher. Questions are collected
// in m_boxes and answered from m_answer, so no test blocks on a box. The batch advances only
// through TickUntilIdle(), which leaves time to look at the progress window in between. The
// settings file and the plug-in choice outlive a test's window, so the destructor puts both back.
class ImportRecordingsTest : public DeviceBrowserTest {
protected:
    ImportRecordingsTest() {
        // A record and a destination of this test's own; the profile's config folder is the
        // suite's.
        ::setenv("XDG_DATA_HOME", (PcFolder().parent_path() / "data").c_str(), 1);
        // getenv() returns null for an unset variable and a path cannot be built from null, hence
        // the empty string in that case.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_settings = fs::path(config != nullptr ? config : "") / "kemo" / "import.ini";
        // Written before StartProgram(), so that the program finds the destination folder in its
        // settings from the start.
        WriteBytes(m_settings, "[Import]\nFolder=" + Destination().string() + "\n");
    }
    ~ImportRecordingsTest() override {
        // Tests store other choices in the profile, and the default test expects Ask without
        // setting it. Without this reset its result would depend on the order of the tests.
        WritePlugInAction(PlugInAction::Ask);
        std::error_code ignored;
        // The error_code form does not throw, which matters in a destructor; a file that is
        // already gone is no failure.
        fs::remove(m_settings, ignored);
        ::unsetenv("XDG_DATA_HOME");
    }

    fs::path Destination() const { return PcFolder() / "Recordings"; }

    RecorderWatcher& Watcher() { return *Frame().findChild<RecorderWatcher*>(); }

    // A key shortcut works only in an active window. The window is therefore shown and activated,
    // and the pending events are handled, before the key is sent.
    void PressCtrlI() {
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        QCoreApplication::processEvents();
        QTest::keyClick(&Frame(), Qt::Key_I, Qt::ControlModifier);
    }

    // 3,000 and 2,200 bytes make 5,200, which the program reports as 5 KB. One file lies directly
    // in VOICE and one in a subfolder, on different drives.
    void Recordings() {
        WriteBytes(AreaC() / "VOICE" / "MEMO.WAV", PatternBytes(3'000, 1));
        WriteBytes(AreaD() / "VOICE" / "2007" / "A.WAV", PatternBytes(2'200, 2));
    }
    // The drive letter becomes a folder, VOICE is dropped and what lies below it is kept:
    // VOICE/2007/A.WAV on D ends up as D/2007/A.WAV.
    void ExpectImported() {
        EXPECT_TRUE(HoldsBytes(Destination() / "C" / "MEMO.WAV", PatternBytes(3'000, 1)));
        EXPECT_TRUE(HoldsBytes(Destination() / "D" / "2007" / "A.WAV", PatternBytes(2'200, 2)));
    }

    fs::path m_settings;
};

TEST_F(ImportRecordingsTest, CtrlISaysWhatIsNewAndImportsItOnce) {
    Recordings();
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    PressCtrlI();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("2 new recordings (5 KB) are on the recorder. "
                                              "Import them to %1?")
                                   .arg(QString::fromStdString(Destination().string())));
    EXPECT_EQ(m_boxes[0].buttons, BoxButtons::YesNo);
    ASSERT_TRUE(Frame().m_pProgressDlg) << "the batch runs under the progress window";
    EXPECT_EQ(Frame().m_pProgressDlg->FileLine(), QStringLiteral("File 1 of 2"));
    EXPECT_TRUE(Frame().m_pProgressDlg->CancelEnabled());
    // The command is off while its batch runs, so a second import cannot be started over the
    // first.
    EXPECT_FALSE(Frame().Router().StateOf(cmd::kImportRecordings).enabled);
    ASSERT_TRUE(TickUntilIdle());
    ExpectImported();
    EXPECT_EQ(m_boxes.size(), 1u) << "a notification ends it, no box";

    // The files are still on the recorder; they are no longer new because the first run took them.
    PressCtrlI();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, QStringLiteral("There are no new recordings on the recorder."));
    EXPECT_FALSE(Frame().m_pProgressDlg);
}

TEST_F(ImportRecordingsTest, NoToTheQuestionImportsNothing) {
    Recordings();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Set before the command runs, because the question is asked and answered inside Run().
    m_answer = BoxAnswer::No;
    ASSERT_TRUE(Run(cmd::kImportRecordings));
    EXPECT_FALSE(Frame().m_pProgressDlg);
    // Not even the empty destination folder may be created before the user agrees.
    EXPECT_FALSE(fs::exists(Destination()));
}

TEST_F(ImportRecordingsTest, CancelEndsTheBatchAfterTheFileInProgressAndTheRestComesNextTime) {
    for (int i = 0; i < 3; ++i) {
        WriteBytes(AreaD() / "VOICE" / ("R" + std::to_string(i) + ".WAV"),
                   PatternBytes(200'000, 10 + static_cast<unsigned>(i)));
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(Run(cmd::kImportRecordings));
    ASSERT_TRUE(Frame().m_pProgressDlg);
    // Clicked before any tick, so R0.WAV is the file in progress: it is completed, and R1.WAV and
    // R2.WAV are left.
    Frame()
        .m_pProgressDlg->findChild<QDialogButtonBox*>()
        ->button(QDialogButtonBox::Cancel)
        ->click();
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(EntryNames(Destination() / "D"), std::vector<std::string>{"R0.WAV"});

    ASSERT_TRUE(Run(cmd::kImportRecordings));
    ASSERT_FALSE(m_boxes.empty());
    // Two files of 200,000 bytes are left: 400,000 / 1,024 = 390.6, shown as 390 KB. R0.WAV is not
    // counted again.
    EXPECT_TRUE(m_boxes.back().text.startsWith(QStringLiteral("2 new recordings (390 KB)")))
        << m_boxes.back().text.toStdString();
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(EntryNames(Destination() / "D"),
              (std::vector<std::string>{"R0.WAV", "R1.WAV", "R2.WAV"}));
}

TEST_F(ImportRecordingsTest, WithImportAtOnceARecorderPluggedInIsImportedWithoutAClick) {
    Recordings();
    Start start;
    // The program starts without a recorder, so that the later Plug() is a change the watcher can
    // see.
    start.recorder = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    ASSERT_TRUE(Run(cmd::kImportOnPlugAtOnce));
    EXPECT_TRUE(Frame().Router().StateOf(cmd::kImportOnPlugAtOnce).checked);
    EXPECT_EQ(ReadPlugInAction(), PlugInAction::ImportAtOnce) << "the profile keeps it";

    Plug();
    // Polling by hand makes the watcher look now, so the test does not wait for a timer.
    Watcher().Poll();
    ASSERT_TRUE(Frame().m_pProgressDlg) << "the import started by itself";
    ASSERT_TRUE(TickUntilIdle());
    ExpectImported();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(Frame().ImportOfferBar()->isVisible());
}

TEST_F(ImportRecordingsTest, ByDefaultARecorderPluggedInIsOfferedOnTheBar) {
    Recordings();
    Start start;
    start.recorder = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    // A child widget's isVisible() is false while its window is hidden, so the bar can be checked
    // only once the frame is shown.
    Frame().show();
    EXPECT_TRUE(Frame().Router().StateOf(cmd::kImportOnPlugAsk).checked);

    Plug();
    Watcher().Poll();
    ImportBar* bar = Frame().ImportOfferBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->Message(), QStringLiteral("2 new recordings (5 KB)"));
    EXPECT_FALSE(Frame().m_pProgressDlg) << "nothing starts before the user says so";
    EXPECT_TRUE(m_boxes.empty()) << "the bar asks without a box";

    bar->ImportButton()->click();
    ASSERT_TRUE(Frame().m_pProgressDlg);
    ASSERT_TRUE(TickUntilIdle());
    ExpectImported();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ImportRecordingsTest, WithDoNothingARecorderPluggedInOnlyFillsThePanes) {
    Recordings();
    Start start;
    start.recorder = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(start));
    Frame().show();
    ASSERT_TRUE(Run(cmd::kImportOnPlugNothing));

    Plug();
    Watcher().Poll();
    // The two drives are listed as usual; the setting turns off the import and its offer, not the
    // reading of the recorder.
    EXPECT_EQ(TopLabels().size(), 2u);
    EXPECT_FALSE(Frame().ImportOfferBar()->isVisible());
    EXPECT_FALSE(Frame().m_pProgressDlg);
    EXPECT_FALSE(fs::exists(Destination()));
}

}  // namespace
}  // namespace kemo::app::test
