// SPDX-License-Identifier: MIT
#include "app/windows/LoadingWnd.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include "FakeTexts.h"

namespace kemo::app {
namespace {

using testing::KeyText;

// The window deletes itself; the fixture only cleans up after a test that left it alive.
class LoadingWndTest : public ::testing::Test {
protected:
    // The counter is static and outlives each window, so it is zeroed before and after a test to
    // keep one test's value out of the next.
    void SetUp() override { CLoadingWnd::SetTickCounter(0); }
    void TearDown() override {
        // The QPointer turns null once the window has deleted itself, and deleting null does
        // nothing.
        delete wnd.data();
        CLoadingWnd::SetTickCounter(0);
    }

    // The window must come from the heap because it deletes itself. The returned reference dangles
    // after that, so tests that close the window go back to the QPointer.
    CLoadingWnd& Open() {
        wnd = new CLoadingWnd;
        wnd->show();
        return *wnd;
    }

    static void RunDeferredDeletes() {
        // No event loop runs in these tests, so a pending deleteLater() takes effect only when its
        // event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPointer<CLoadingWnd> wnd;
};

TEST_F(LoadingWndTest, IsTheFramelessPictureInTheMiddleOfTheScreen) {
    CLoadingWnd& loading = Open();
    const QRect area = loading.screen()->availableGeometry();

    EXPECT_EQ(loading.size(), QSize(512, 320));
    EXPECT_TRUE(loading.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(loading.parentWidget(), nullptr);
    EXPECT_LE((loading.geometry().center() - area.center()).manhattanLength(), 2);
}

TEST_F(LoadingWndTest, WritesTheLoadingLineNearTheBottomOfThePicture) {
    CLoadingWnd& loading = Open();
    EXPECT_EQ(loading.LoadingText(), KeyText("ETC", "IDS_LOADING_A_FILE_LIST"));

    const QImage shown = loading.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both images get the same pixel format, so the comparison below depends on their pixels
    // alone.
    const QImage picture =
        QImage(QStringLiteral(":/kemo/loading.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size());
    // The line starts at (16, height - 32); above it the picture is untouched.
    const int top = picture.height() - 32;
    EXPECT_EQ(shown.copy(0, 0, picture.width(), top - 2),
              picture.copy(0, 0, picture.width(), top - 2));
    int darkPixels = 0;
    for (int y = top; y < top + 16; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Only pixels that are dark now and light in the bare picture count as text, which
            // keeps the picture's own dark parts out.
            if (qGray(shown.pixel(x, y)) < 100 && qGray(picture.pixel(x, y)) > 150) {
                EXPECT_GE(x, 16);
                ++darkPixels;
            }
        }
    }
    EXPECT_GT(darkPixels, 50);
}

struct TickCase {
    const char* name;
    int counterAtStart;
    // Counts the closing tick too: from 7, three ticks reach 10 and leave the window open, and the
    // fourth makes 11 and closes it.
    int ticksToClose;
};

class LoadingWndTickTest : public LoadingWndTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(LoadingWndTickTest, ClosesAtTheTickThatTakesTheCounterPastTen) {
    const TickCase& c = GetParam();
    CLoadingWnd::SetTickCounter(c.counterAtStart);
    CLoadingWnd& loading = Open();
    for (int tick = 1; tick < c.ticksToClose; ++tick) {
        loading.Tick();
    }
    // Delivering deletions here proves that no earlier tick had already scheduled one.
    RunDeferredDeletes();
    ASSERT_FALSE(wnd.isNull());
    EXPECT_TRUE(wnd->isVisible());

    loading.Tick();
    // Closing hides the window at once, but the object lives on until the deferred deletion is
    // delivered, so visibility has to be checked first.
    EXPECT_FALSE(wnd->isVisible());
    RunDeferredDeletes();
    EXPECT_TRUE(wnd.isNull());
    // Not reset by the window.
    EXPECT_EQ(CLoadingWnd::TickCounter(), c.counterAtStart + c.ticksToClose);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingWndTickTest,
                         ::testing::Values(TickCase{"AtTheEleventhSecond", 0, 11},
                                           TickCase{"AfterTheFirstFolderIsListed", 58, 1},
                                           TickCase{"CounterAlreadyAtTen", 10, 1},
                                           TickCase{"CounterPartlyRun", 7, 4}),
                         [](const ::testing::TestParamInfo<TickCase>& row) {
                             return row.param.name;
                         });

TEST_F(LoadingWndTest, TheCounterIsSharedByTheProcess) {
    CLoadingWnd::SetTickCounter(58);
    EXPECT_EQ(CLoadingWnd::TickCounter(), 58);
    CLoadingWnd& loading = Open();
    EXPECT_EQ(CLoadingWnd::TickCounter(), 58);  // opening does not reset it

    CLoadingWnd::SetTickCounter(3);
    loading.Tick();
    EXPECT_EQ(CLoadingWnd::TickCounter(), 4);
    EXPECT_TRUE(loading.isVisible());
}

}  // namespace
}  // namespace kemo::app
