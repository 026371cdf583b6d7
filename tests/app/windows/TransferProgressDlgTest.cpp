// SPDX-License-Identifier: MIT
#include "app/windows/TransferProgressDlg.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "FakeTexts.h"
#include "LanguageSamples.h"
#include "TextFits.h"
#include "app/windows/StripAnimation.h"
#include "platform/Clock.h"

namespace kemo::app {
namespace {

using testing::KeyText;

// Sixty single-byte characters, enough to go past the 45-byte limit on paths and names.
const QString k60 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567");

// Builds the whole expected line. With no table installed the text part is the bracketed key, so
// 50 gives "50 % [ETC/IDS_NOW_PROCESSING]".
QString Percent(int percent) {
    return QStringLiteral("%1 % ").arg(percent) + KeyText("ETC", "IDS_NOW_PROCESSING");
}

// The main frame the window belongs to.
class ProgressTest : public ::testing::Test {
protected:
    // As a fixture member it outlives the windows the tests create on the stack, so each of those
    // leaves its parent before the frame is destroyed.
    QWidget frame;
};

TEST_F(ProgressTest, OpensEmptyWithABarOfPerMille) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, false, &frame);
    const auto* bar = dlg.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);

    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(dlg.ProgressValue(), 0);
    EXPECT_EQ(dlg.PercentLine(), QString());
    EXPECT_FALSE(dlg.CancelRequested());
}

// The first update with a total only takes that total in, even with 300 bytes already done. Those
// bytes still count later: the second update shows 500 of 1000, which is 50 % and 500 per mille.
TEST_F(ProgressTest, FirstUpdateShowsNothingAndTheSecondShowsThePercentage) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, false, &frame);
    dlg.SetTotal(1000);
    dlg.AddDone(300);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.PercentLine(), QString());
    EXPECT_EQ(dlg.ProgressValue(), 0);

    dlg.AddDone(200);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.PercentLine(), Percent(50));
    EXPECT_EQ(dlg.ProgressValue(), 500);
}

// 250 bytes of the first total, 1000, make 25 %; measured against the later 4000 they would make
// only 6 %.
TEST_F(ProgressTest, KeepsTheTotalOfTheFirstUpdateAndWaitsForBytesToGrow) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Upload, false, &frame);
    dlg.SetTotal(1000);
    dlg.UpdateProgress();
    dlg.SetTotal(4000);  // later totals do not count
    dlg.AddDone(250);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.PercentLine(), Percent(25));

    dlg.UpdateProgress();  // nothing moved
    EXPECT_EQ(dlg.PercentLine(), Percent(25));
    EXPECT_EQ(dlg.ProgressValue(), 250);
}

// An update made while the total is still zero does not use up the silent first one. Bytes added
// in that time are kept, so the last update shows 20 of 100.
TEST_F(ProgressTest, WaitsForATotalBeforeShowingAnything) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, false, &frame);
    dlg.UpdateProgress();  // size of the batch not known yet
    dlg.AddDone(10);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.PercentLine(), QString());

    dlg.SetTotal(100);
    // This is the first update that sees a total, so it takes the total in and still shows no
    // percentage.
    dlg.UpdateProgress();
    dlg.AddDone(10);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.PercentLine(), Percent(20));
}

struct PercentCase {
    const char* name;
    std::uint64_t total;
    std::uint64_t done;
    // The line and the bar may disagree: from 99 % on the line reads 100, while the bar keeps the
    // true per mille.
    int percent;
    int perMille;
};

class ProgressPercentTest : public ProgressTest,
                            public ::testing::WithParamInterface<PercentCase> {};

// Both figures are cut, not rounded: 1 of 3 gives 33 % and 333. 989 of 1000 stays at 98 %, but 994
// of 1000 is cut to 99 and therefore shown as 100, with the bar at 994. Done bytes beyond the
// total stop at 100 % and 1000.
TEST_P(ProgressPercentTest, ShowsTruncatedPercentAndPerMille) {
    const PercentCase& c = GetParam();
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, false, &frame);
    dlg.SetTotal(c.total);
    // This uses up the silent first update, so the one after AddDone shows figures.
    dlg.UpdateProgress();
    dlg.AddDone(c.done);
    dlg.UpdateProgress();

    EXPECT_EQ(dlg.PercentLine(), Percent(c.percent));
    EXPECT_EQ(dlg.ProgressValue(), c.perMille);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressPercentTest,
    ::testing::Values(PercentCase{"NinetyNinePointFourShowsHundred", 1000, 994, 100, 994},
                      PercentCase{"ExactlyNinetyNineShowsHundred", 100, 99, 100, 990},
                      PercentCase{"NinetyEightPointNineStaysNinetyEight", 1000, 989, 98, 989},
                      PercentCase{"Complete", 1000, 1000, 100, 1000},
                      PercentCase{"Truncates", 3, 1, 33, 333},
                      PercentCase{"BeyondFourGigabytes", 8'000'000'000'000, 2'000'000'000'000, 25,
                                  250},
                      PercentCase{"MoreThanTheTotalStopsAtTheEnd", 1000, 1500, 100, 1000}),
    [](const ::testing::TestParamInfo<PercentCase>& row) { return row.param.name; });

// The same calls would show 50 % in a download. Here neither the paths nor the bytes change
// anything: the title stays, the first row has no label and the bar stays at 0.
TEST_F(ProgressTest, FirmwareUpdateKeepsItsTitleAndShowsNoPercentage) {
    CTransferProgressDlg dlg(CTransferProgressDlg::FirmwareUpdate, false, &frame);
    dlg.SetPaths(QStringLiteral("/home/u/fw.bin"), QStringLiteral("C:\\fw.bin"));
    dlg.SetTotal(100);
    dlg.UpdateProgress();
    dlg.AddDone(50);
    dlg.UpdateProgress();

    EXPECT_EQ(dlg.windowTitle(), KeyText("STATUS", "IDS_FIRMWARE_UPDATE"));
    EXPECT_EQ(dlg.PercentLine(), QString());
    EXPECT_EQ(dlg.ProgressValue(), 0);
    EXPECT_EQ(dlg.FirstRowLabel(), QString());
}

struct RowsCase {
    const char* name;
    // One of the dialog's direction constants, passed to its constructor as it is.
    int direction;
    QString source;
    QString destination;
    QString title;
    // Both labels are keys of the ETC section; the test turns them into the bracketed text a
    // window shows without a table.
    const char* firstLabel;
    const char* secondLabel;
};

class ProgressRowsTest : public ProgressTest, public ::testing::WithParamInterface<RowsCase> {};

// The first row holds the source and the second the destination, so the PC and device labels
// change places with the direction. The upload row also checks that a file name is found in a path
// with backslashes.
TEST_P(ProgressRowsTest, NamesTheFileAndLabelsTheRowsByDirection) {
    const RowsCase& c = GetParam();
    CTransferProgressDlg dlg(c.direction, false, &frame);
    dlg.SetPaths(c.source, c.destination);

    EXPECT_EQ(dlg.windowTitle(), c.title);
    EXPECT_EQ(dlg.FirstRowLabel(), KeyText("ETC", c.firstLabel));
    EXPECT_EQ(dlg.SecondRowLabel(), KeyText("ETC", c.secondLabel));
    EXPECT_EQ(dlg.FirstRowPath(), c.source);
    EXPECT_EQ(dlg.SecondRowPath(), c.destination);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressRowsTest,
    ::testing::Values(RowsCase{"Download", CTransferProgressDlg::Download,
                               QStringLiteral("/home/u/Music/song.mp3"),
                               QStringLiteral("C:\\MUSIC\\song.mp3"),
                               KeyText("ETC", "IDS_FILE_DOWNLOAD") + QStringLiteral(" song.mp3"),
                               "IDS_PC_PATH", "IDS_KEMO_PATH"},
                      RowsCase{"Upload", CTransferProgressDlg::Upload,
                               QStringLiteral("C:\\VOICE\\2007\\memo.wav"),
                               QStringLiteral("/home/u/memo.wav"),
                               KeyText("ETC", "IDS_FILE_UPLOAD") + QStringLiteral(" memo.wav"),
                               "IDS_KEMO_PATH", "IDS_PC_PATH"}),
    [](const ::testing::TestParamInfo<RowsCase>& row) { return row.param.name; });

// Each text is cut on its own. "/h/" uses 3 of the 45 bytes and leaves 42 for the name,
// "C:\VOICE\" uses 9 and leaves 36, while the title gives the name all 45. The three dots come on
// top of the limit. The cut falls before ".wav", so the expected values can be built from k60
// alone.
TEST_F(ProgressTest, ShortensPathsAndTheFileNameToFortyFiveBytes) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, false, &frame);
    const QString longName = k60 + QStringLiteral(".wav");
    dlg.SetPaths(QStringLiteral("/h/") + longName, QStringLiteral("C:\\VOICE\\") + longName);

    EXPECT_EQ(dlg.FirstRowPath(), (QStringLiteral("/h/") + k60).left(45) + QStringLiteral("..."));
    EXPECT_EQ(dlg.SecondRowPath(),
              (QStringLiteral("C:\\VOICE\\") + k60).left(45) + QStringLiteral("..."));
    EXPECT_EQ(dlg.windowTitle(), KeyText("ETC", "IDS_FILE_DOWNLOAD") + QLatin1Char(' ') +
                                     k60.left(45) + QStringLiteral("..."));
}

TEST_F(ProgressTest, ShowsEachNewFilesPaths) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, false, &frame);
    dlg.SetPaths(QStringLiteral("/h/one.wav"), QStringLiteral("C:\\one.wav"));
    // A second call replaces the rows and the title completely, as happens when a batch moves on
    // to its next file.
    dlg.SetPaths(QStringLiteral("/h/two.wav"), QStringLiteral("C:\\two.wav"));

    EXPECT_EQ(dlg.FirstRowPath(), QStringLiteral("/h/two.wav"));
    EXPECT_EQ(dlg.SecondRowPath(), QStringLiteral("C:\\two.wav"));
    EXPECT_TRUE(dlg.windowTitle().endsWith(QStringLiteral(" two.wav")));
}

// The read-out's texts with their places for numbers, as the language files have them.
const testing::TextTable kReadOutTexts = {
    {"ETC/IDS_FILE_OF_FILES", QStringLiteral("File %1 of %2")},
    {"ETC/IDS_BYTES_OF_TOTAL", QStringLiteral("%1 of %2")},
    {"ETC/IDS_TRANSFER_SPEED", QStringLiteral("%1/s")},
    {"ETC/IDS_TIME_LEFT", QStringLiteral("%1 left")},
};

// Unlike the percentage, the byte line appears with the first update that has a total. Sizes use
// steps of 1024: 1536 * 1024 bytes read as 1.5 MB.
TEST_F(ProgressTest, ReadOutNamesTheFileOfTheBatchAndTheBytesMoved) {
    testing::ScopedTexts texts(kReadOutTexts);
    // Declared before the window, so virtual time is in place for the window's whole life.
    platform::ScopedVirtualClock clock;
    CTransferProgressDlg dlg(CTransferProgressDlg::Upload, true, &frame);
    EXPECT_EQ(dlg.FileLine(), QString());
    EXPECT_EQ(dlg.BytesLine(), QString());

    dlg.SetFileNumber(2, 5);
    dlg.SetTotal(4 * 1024 * 1024);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.FileLine(), QStringLiteral("File 2 of 5"));
    EXPECT_EQ(dlg.BytesLine(), QStringLiteral("0 byte of 4.0 MB"));

    dlg.AddDone(1536 * 1024);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.BytesLine(), QStringLiteral("1.5 MB of 4.0 MB"));
    // The file line changes at once, without waiting for an update.
    dlg.SetFileNumber(3, 5);
    EXPECT_EQ(dlg.FileLine(), QStringLiteral("File 3 of 5"));
}

TEST_F(ProgressTest, ReadOutCarriesByteCountsPastFourGigabytes) {
    testing::ScopedTexts texts(kReadOutTexts);
    platform::ScopedVirtualClock clock;
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, true, &frame);
    // 6 GB is 6,442,450,944 bytes and the 5 GB added below is 5,368,709,120. Neither fits in 32
    // bits, so a narrower counter anywhere on the way would show wrong sizes.
    dlg.SetTotal(6ull << 30);
    dlg.UpdateProgress();
    dlg.AddDone(5ull << 30);
    dlg.UpdateProgress();
    EXPECT_EQ(dlg.BytesLine(), QStringLiteral("5.0 GB of 6.0 GB"));
}

TEST_F(ProgressTest, SpeedAndTimeLeftFollowTheClock) {
    testing::ScopedTexts texts(kReadOutTexts);
    platform::ScopedVirtualClock clock;
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, true, &frame);
    dlg.SetTotal(1'024'000);
    dlg.UpdateProgress();
    // 25,600 bytes every 250 ms: 100 KB a second.
    const auto step = [&] {
        // The clock moves before the bytes are added, so each update sees 25,600 bytes for a full
        // 250 ms.
        clock.Advance(250);
        dlg.AddDone(25'600);
        dlg.UpdateProgress();
    };
    step();
    EXPECT_EQ(dlg.SpeedLine(), QString()) << "a quarter of a second is too short to say";
    EXPECT_EQ(dlg.TimeLeftLine(), QString());
    // Seven more steps make eight: 2 seconds and 204,800 bytes. At 102,400 bytes a second, the
    // remaining 819,200 take 8 seconds.
    for (int i = 1; i < 8; ++i) {
        step();
    }
    EXPECT_EQ(dlg.SpeedLine(), QStringLiteral("100 KB/s"));
    EXPECT_EQ(dlg.TimeLeftLine(), QStringLiteral("0:08 left"));  // 819,200 bytes to go

    // The recorder slows to a tenth: after a few seconds the figures say so.
    for (int i = 0; i < 16; ++i) {
        clock.Advance(250);
        dlg.AddDone(2'560);
        dlg.UpdateProgress();
    }
    // Sixteen slow steps add 40,960 bytes in 4 seconds, or 10,240 a second, and 778,240 bytes then
    // take 76 seconds. An average since the start would be 245,760 bytes over 6 seconds, or 40
    // KB/s, so the speed must come from recent updates only.
    EXPECT_EQ(dlg.SpeedLine(), QStringLiteral("10 KB/s"));
    EXPECT_EQ(dlg.TimeLeftLine(), QStringLiteral("1:16 left"));  // 778,240 bytes to go
}

// No bytes have moved, so there is no speed and the note carries no time. The window stays open
// because the file in progress still has to finish.
TEST_F(ProgressTest, CancelSaysTheBatchStopsAfterTheFileInProgress) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Upload, true, &frame);
    dlg.show();
    EXPECT_EQ(dlg.CancelNote(), QString());
    QTest::mouseClick(dlg.findChild<QPushButton*>(), Qt::LeftButton);

    EXPECT_TRUE(dlg.CancelRequested());
    EXPECT_EQ(dlg.CancelNote(), KeyText("ETC", "IDS_STOPS_AFTER_THIS_FILE"));
    EXPECT_FALSE(dlg.CancelEnabled()) << "pressed once is enough";
    EXPECT_TRUE(dlg.isVisible());
}

// Cancel pressed, or the program told to quit, 60 % into a file of 1,024,000 bytes moving at
// 100 KB a second: the window says at once when the batch stops, and the button that it was
// taken.
struct StopCase {
    const char* name;
    // True stops through RequestStop(true), as a quitting program does; false clicks the button.
    bool quitting;
    const char* soonKey;  // the note while no speed is known yet
    const char* inKey;    // the note with the time the file still takes
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgressStopTest : public ProgressTest, public ::testing::WithParamInterface<StopCase> {};

// The two ways also differ in when they stop. Quit comes before any speed is known, so its note
// starts without a time and gains one through later updates. Cancel comes after 6 seconds of
// steady speed, so its first note already has the time.
TEST_P(ProgressStopTest, SaysAtOnceThatTheBatchStopsAfterTheFileAndHowSoon) {
    const StopCase& c = GetParam();
    testing::ScopedTexts texts({
        {"ETC/IDS_STOPS_AFTER_THIS_FILE", QStringLiteral("Stops after this file.")},
        {"ETC/IDS_STOPS_AFTER_THIS_FILE_IN", QStringLiteral("Stops after this file, in %1.")},
        {"ETC/IDS_QUITS_AFTER_THIS_FILE", QStringLiteral("Quits after this file.")},
        {"ETC/IDS_QUITS_AFTER_THIS_FILE_IN", QStringLiteral("Quits after this file, in %1.")},
        {"ETC/IDS_STOPPING", QStringLiteral("Stopping...")},
    });
    platform::ScopedVirtualClock clock;
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, true, &frame);
    dlg.show();
    // A first file of 500,000 bytes is done; the second, of 1,024,000, has just begun.
    dlg.SetTotal(1'524'000);
    // The first file's bytes are added before SetFileSize announces the second, so they belong to
    // the batch but not to the file whose end the note predicts.
    dlg.AddDone(500'000);
    dlg.UpdateProgress();
    dlg.SetFileSize(1'024'000);
    dlg.SetFileNumber(2, 3);
    const auto stop = [&] {
        if (c.quitting) {
            dlg.RequestStop(true);
        } else {
            QTest::mouseClick(dlg.findChild<QPushButton*>(), Qt::LeftButton);
        }
    };
    if (c.quitting) {
        // Only the untimed text can be shown here: the clock has not moved since the window was
        // made.
        stop();
        EXPECT_EQ(dlg.CancelNote(), QString::fromUtf8(c.soonKey)) << "no speed is known yet";
    }
    // 25,600 bytes every 250 ms: 100 KB a second, up to 614,400 bytes (60 %) of the file.
    for (int i = 0; i < 24; ++i) {
        clock.Advance(250);
        dlg.AddDone(25'600);
        dlg.UpdateProgress();
    }
    if (!c.quitting) {
        // Progress alone must not bring up a note; it appears only once a stop is asked for.
        EXPECT_EQ(dlg.CancelNote(), QString());
        stop();
    }
    // 409,600 bytes of the file to go.
    EXPECT_EQ(dlg.CancelNote(), QString::fromUtf8(c.inKey).arg(QStringLiteral("0:04")));
    EXPECT_EQ(dlg.CancelText(), QStringLiteral("Stopping..."));
    EXPECT_FALSE(dlg.CancelEnabled());
    // A quit shows the same disabled button and stopping text but leaves CancelRequested() false,
    // so code that reads it can tell a quit from a press of Cancel.
    EXPECT_EQ(dlg.CancelRequested(), !c.quitting) << "a quit is the frame's to carry out";
    EXPECT_TRUE(dlg.isVisible());

    // The note follows the file to its end.
    for (int i = 0; i < 8; ++i) {
        // Eight more steps move 204,800 bytes and leave as many, hence 2 seconds. Nobody asks for
        // a stop again, so UpdateProgress itself must refresh the note.
        clock.Advance(250);
        dlg.AddDone(25'600);
        dlg.UpdateProgress();
    }
    EXPECT_EQ(dlg.CancelNote(), QString::fromUtf8(c.inKey).arg(QStringLiteral("0:02")));
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgressStopTest,
                         ::testing::Values(StopCase{"Cancel", false, "Stops after this file.",
                                                    "Stops after this file, in %1."},
                                           StopCase{"Quit", true, "Quits after this file.",
                                                    "Quits after this file, in %1."}),
                         [](const auto& row) { return std::string(row.param.name); });

// The parameter is the constructor's second argument, whether Cancel is enabled. It doubles as the
// expected result: a request is recorded exactly when the button could be pressed.
class ProgressCancelTest : public ProgressTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgressCancelTest, CancelButtonIsEnabledOnlyWhenAsked) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, GetParam(), &frame);
    const auto* button = dlg.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);

    EXPECT_EQ(dlg.CancelEnabled(), GetParam());
    EXPECT_EQ(button->isEnabled(), GetParam());
}

TEST_P(ProgressCancelTest, ClickingCancelRecordsTheRequestAndKeepsTheWindow) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, GetParam(), &frame);
    dlg.show();
    // A disabled button ignores the click, so the request must stay false in that case.
    QTest::mouseClick(dlg.findChild<QPushButton*>(), Qt::LeftButton);

    EXPECT_EQ(dlg.CancelRequested(), GetParam());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_P(ProgressCancelTest, EscapeActsLikeCancel) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Upload, GetParam(), &frame);
    dlg.show();
    // The key goes to the window, not to the button. With Cancel disabled it must neither record a
    // request nor hide the window.
    QTest::keyClick(&dlg, Qt::Key_Escape);

    EXPECT_EQ(dlg.CancelRequested(), GetParam());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_P(ProgressCancelTest, CloseBoxActsLikeCancel) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, GetParam(), &frame);
    dlg.show();

    // close() returns false when the window refuses the close event, which it must do whether or
    // not Cancel is enabled.
    EXPECT_FALSE(dlg.close());
    EXPECT_EQ(dlg.CancelRequested(), GetParam());
    EXPECT_TRUE(dlg.isVisible());
}

INSTANTIATE_TEST_SUITE_P(CancelEnabled, ProgressCancelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "Several" : "Single";
                         });

TEST_F(ProgressTest, AnimationPlaysWhileShownAndRunsTheWayTheFilesGo) {
    CTransferProgressDlg download(CTransferProgressDlg::Download, false, &frame);
    CTransferProgressDlg upload(CTransferProgressDlg::Upload, false, &frame);
    auto* animation = download.findChild<StripAnimation*>();
    ASSERT_NE(animation, nullptr);
    // With a single frame, the check that the animation starts over would prove nothing.
    ASSERT_GT(animation->FrameCount(), 1);
    EXPECT_FALSE(animation->Playing());

    download.show();
    EXPECT_TRUE(animation->Playing());
    // Frames are stepped by hand instead of waiting for time to pass. From frame 0, FrameCount() -
    // 1 steps reach the last index, and one more returns to 0.
    for (int step = 1; step < animation->FrameCount(); ++step) {
        animation->Advance();
    }
    EXPECT_EQ(animation->FrameIndex(), animation->FrameCount() - 1);
    animation->Advance();
    EXPECT_EQ(animation->FrameIndex(), 0);
    download.hide();
    EXPECT_FALSE(animation->Playing());

    // The same strip serves both directions: an upload plays it mirrored.
    EXPECT_FALSE(animation->Mirrored());
    EXPECT_TRUE(upload.findChild<StripAnimation*>()->Mirrored());
}

TEST_F(ProgressTest, OpensInTheMiddleOfTheScreen) {
    CTransferProgressDlg dlg(CTransferProgressDlg::Download, true, &frame);
    const QPoint centre = frame.screen()->availableGeometry().center();

    // The window is never shown here, so its place must already be set when it is constructed. Two
    // pixels are allowed for rounding when a size or an area is even.
    EXPECT_LE((dlg.geometry().center() - centre).manhattanLength(), 2);
}

class ProgressLanguageTest : public ProgressTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgressLanguageTest, FitsItsLinesInEveryLanguage) {
    for (const testing::LanguageSample& language : testing::LanguageSamples()) {
        SCOPED_TRACE(language.name);
        // Installed before the window is built, so texts read in the constructor are in this
        // language too. Each pass makes a new window and drops both at its end.
        testing::ScopedTexts texts(language.texts);
        const bool download = GetParam() == CTransferProgressDlg::Download;
        CTransferProgressDlg dlg(GetParam(), true, &frame);
        // The source comes first, so the PC path leads for a download and the device path for an
        // upload.
        dlg.SetPaths(download ? language.pcPath : language.devicePath,
                     download ? language.devicePath : language.pcPath);
        dlg.SetTotal(1000);
        // Two updates are needed to have a percentage line to measure: this one takes in the
        // total, and the next shows 42 %.
        dlg.UpdateProgress();
        dlg.AddDone(420);
        dlg.UpdateProgress();
        dlg.show();

        // Only visible labels are measured, so the window has to be shown before this.
        EXPECT_TRUE(testing::EveryLineFits(dlg));
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, ProgressLanguageTest,
                         ::testing::Values(CTransferProgressDlg::Download,
                                           CTransferProgressDlg::Upload),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return row.param == CTransferProgressDlg::Download ? "Download"
                                                                                : "Upload";
                         });

TEST_F(ProgressTest, CanBeDestroyedWhileItsAnimationPlays) {
    // On the heap, so that deleteLater() can destroy it; the QPointer then shows whether it is
    // gone.
    QPointer<CTransferProgressDlg> dlg =
        new CTransferProgressDlg(CTransferProgressDlg::Download, true, &frame);
    dlg->show();
    QPointer<StripAnimation> animation = dlg->findChild<StripAnimation*>();
    // Stops the test here if the animation is missing or idle, since destroying an idle one would
    // not test this case.
    ASSERT_TRUE(animation && animation->Playing());

    dlg->deleteLater();
    // Delivers the deletion at once, as no event loop runs to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
    EXPECT_TRUE(animation.isNull());
    // The frame must be left with no children at all, so nothing the window made may stay behind
    // attached to it.
    EXPECT_TRUE(frame.findChildren<QObject*>().isEmpty());
}

}  // namespace
}  // namespace kemo::app
