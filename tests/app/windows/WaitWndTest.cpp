// SPDX-License-Identifier: MIT
#include "app/windows/WaitWnd.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "FakeTexts.h"
#include "LanguageSamples.h"
#include "TextFits.h"

namespace kemo::app {
namespace {

using testing::KeyText;

// Checks the wait window through its public calls: the texts its kind selects, the item path it
// shortens, the eight-frame animation, its refusal to close, and its size and position. Two
// parameterised fixtures run shared checks over a table of kinds and a table of paths; the plain
// tests build one window each. Every window sits on the test's stack as a child of the fixture's
// frame. The path below is 50 bytes: 14 up to the last backslash, then 26 letters and 10 digits.
const QString kFiftyBytes = QStringLiteral("C:\\VOICE\\2024\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// The main frame the window belongs to.
class WaitWndTest : public ::testing::Test {
protected:
    // Outlives the windows, which are locals of the test bodies: each child is gone before its
    // parent, so the frame never deletes an object on the stack.
    QWidget frame;
};

// One row per kind: caption is a key looked up under PANEL, title one looked up under ETC.
struct KindCase {
    const char* name;
    int kind;
    const char* caption;
    const char* title;
};

class WaitWndKindTest : public WaitWndTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(WaitWndKindTest, ShowsTheCaptionAndLinesOfItsKind) {
    const KindCase& c = GetParam();
    CWaitWnd wnd(c.kind, &frame);

    EXPECT_EQ(wnd.WaitKind(), c.kind);
    EXPECT_EQ(wnd.windowTitle(), KeyText("PANEL", c.caption));
    EXPECT_EQ(wnd.TitleLine(), KeyText("ETC", c.title));
    EXPECT_EQ(wnd.WaitLine(), KeyText("ETC", "IDS_WAIT_FOR_A_SECOND"));
    EXPECT_EQ(wnd.FrameIndex(), 0);
}

TEST_P(WaitWndKindTest, EmptiesBothPathLabels) {
    CWaitWnd wnd(GetParam().kind, &frame);
    wnd.SetItemPath(QStringLiteral("C:\\VOICE\\OLD"));

    EXPECT_EQ(wnd.OriginalLabel(), QString());
    EXPECT_EQ(wnd.TargetLabel(), QString());
}

// The texts are swapped in before the window is built and, being declared first, are restored only
// after it is destroyed.
TEST_P(WaitWndKindTest, FitsItsLinesInEveryLanguage) {
    for (const testing::LanguageSample& language : testing::LanguageSamples()) {
        SCOPED_TRACE(language.name);
        testing::ScopedTexts texts(language.texts);
        CWaitWnd wnd(GetParam().kind, &frame);
        wnd.SetItemPath(language.devicePath);
        wnd.show();

        EXPECT_TRUE(testing::EveryLineFits(wnd));
        // The text stays clear of the picture at (16, 32), 64 wide.
        for (const QLabel* line : wnd.findChildren<QLabel*>()) {
            // isVisible() is true only for labels on a shown window, hence the show() above;
            // hidden labels may lie anywhere.
            if (line->isVisible()) {
                EXPECT_GE(line->x(), 16 + 64) << line->objectName().toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WaitWndKindTest,
    ::testing::Values(KindCase{"Format", CWaitWnd::Format, "IDS_KEMO_MEDIA_INITIALIZE",
                               "IDS_ININIALIZING"},
                      KindCase{"CreateFolders", CWaitWnd::CreateFolders, "IDS_FOLDER_NEW",
                               "IDS_IT_IS_STRUCTURING_FOLDER"},
                      KindCase{"Delete", CWaitWnd::Delete, "IDS_FILE_DELETE", "IDS_DELETING"}),
    [](const ::testing::TestParamInfo<KindCase>& row) { return row.param.name; });

// An empty shown means that the item line must be hidden, not merely blank.
struct ItemCase {
    const char* name;
    int kind;
    QString path;
    QString shown;
};

class WaitWndItemTest : public WaitWndTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(WaitWndItemTest, ShowsTheItemPathShortenedToThirtySixBytes) {
    const ItemCase& c = GetParam();
    CWaitWnd wnd(c.kind, &frame);
    wnd.SetItemPath(c.path);

    EXPECT_EQ(wnd.ItemLine().toStdString(), c.shown.toStdString());
    const auto* line = wnd.findChild<QLabel*>(QStringLiteral("itemLine"));
    ASSERT_NE(line, nullptr);
    // isVisibleTo() answers as if the window were shown, so no show() is needed here.
    EXPECT_EQ(line->isVisibleTo(&wnd), !c.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaitWndItemTest,
    ::testing::Values(ItemCase{"DeleteCutsFiftyBytes", CWaitWnd::Delete, kFiftyBytes,
                               kFiftyBytes.left(36) + QStringLiteral("...")},
                      // Byte 36 starts a two-byte character: all 37 bytes stay.
                      ItemCase{"CreateFoldersKeepsTheCharacterOnByte36", CWaitWnd::CreateFolders,
                               kFiftyBytes.left(35) + QStringLiteral("\u00e9\u00e9\u00e9"),
                               kFiftyBytes.left(35) + QStringLiteral("\u00e9...")},
                      ItemCase{"ShortPathWhole", CWaitWnd::Delete,
                               QStringLiteral("C:\\VOICE\\A.wav"),
                               QStringLiteral("C:\\VOICE\\A.wav")},
                      ItemCase{"FormatShowsNoItem", CWaitWnd::Format, kFiftyBytes, QString()}),
    [](const ::testing::TestParamInfo<ItemCase>& row) { return row.param.name; });

TEST_F(WaitWndTest, FrameIndexWrapsAfterTheEighthFrame) {
    CWaitWnd wnd(CWaitWnd::Delete, &frame);
    for (int step = 1; step <= 7; ++step) {
        wnd.StepAnimation();
        EXPECT_EQ(wnd.FrameIndex(), step);
    }
    wnd.StepAnimation();
    EXPECT_EQ(wnd.FrameIndex(), 0);
}

// Each picture is grabbed after a step, so seen[0] holds frame 1 and seen[7] holds frame 0. The
// ninth step reaches frame 1 again and must match seen[0].
TEST_F(WaitWndTest, EveryStepShowsAnotherFrameUntilTheStripComesRound) {
    CWaitWnd wnd(CWaitWnd::CreateFolders, &frame);
    const QRect picture(16, 32, 64, 64);
    std::vector<QImage> seen;
    for (int step = 0; step < 8; ++step) {
        wnd.StepAnimation();
        seen.push_back(wnd.grab(picture).toImage());
    }
    for (std::size_t a = 0; a < seen.size(); ++a) {
        for (std::size_t b = a + 1; b < seen.size(); ++b) {
            EXPECT_NE(seen[a], seen[b]) << "steps " << a + 1 << " and " << b + 1;
        }
    }
    wnd.StepAnimation();
    EXPECT_EQ(wnd.grab(picture).toImage(), seen.front());
}

TEST_F(WaitWndTest, StaysOpenOnEscapeAndClose) {
    CWaitWnd wnd(CWaitWnd::Delete, &frame);
    wnd.show();

    QTest::keyClick(&wnd, Qt::Key_Escape);
    EXPECT_TRUE(wnd.isVisible());
    // close() returns false when the window ignores the close event.
    EXPECT_FALSE(wnd.close());
    EXPECT_TRUE(wnd.isVisible());
}

TEST_F(WaitWndTest, GrowsForALongItemAndKeepsItsSizeForShorterOnes) {
    CWaitWnd wnd(CWaitWnd::Delete, &frame);
    wnd.SetItemPath(QStringLiteral("C:\\A"));
    const int narrow = wnd.width();

    // 40 bytes is over the limit of 36, so the width comes from the shortened line, still far
    // wider than the first path.
    wnd.SetItemPath(QString(40, QLatin1Char('W')));
    const int wide = wnd.width();
    EXPECT_GT(wide, narrow);
    EXPECT_TRUE(testing::EveryLineFits(wnd));

    wnd.SetItemPath(QStringLiteral("C:\\B"));
    EXPECT_EQ(wnd.width(), wide);
}

TEST_F(WaitWndTest, OpensInTheMiddleOfTheScreen) {
    CWaitWnd wnd(CWaitWnd::Format, &frame);
    const QPoint centre = frame.screen()->availableGeometry().center();

    // Each centre is rounded to whole pixels, so the two may differ by one pixel on each axis. The
    // window is not shown first: its place is already set by the constructor.
    EXPECT_LE((wnd.geometry().center() - centre).manhattanLength(), 2);
}

}  // namespace
}  // namespace kemo::app
