// SPDX-License-Identifier: MIT
// The window as the user left it: after a restart it has its size and place, its splits, and
// each list its view mode and sort key; a place on a screen that is gone opens on one that is.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include "DesktopHarness.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CommandRouter.h"
#include "app/frame/MainFrame.h"
#include "devicepane/DeviceListView.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

constexpr int kEnglish = 1033;

class WindowMemoryTest : public DesktopTest {
protected:
    // The splitter that holds the two rows (the import bar may sit above it).
    QSplitter& Rows() const { return *qobject_cast<QSplitter*>(Frame().PcRow()->parentWidget()); }
    QSplitter& Columns(QWidget* row) const { return *qobject_cast<QSplitter*>(row); }
    static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowMemoryTest, ARestartRestoresTheWindowItsSplitsAndHowEachListShows) {
    ASSERT_NO_FATAL_FAILURE(Start(kEnglish));
    Frame().show();
    const QRect place(Available().topLeft() + QPoint(30, 20), QSize(700, 520));
    Frame().setGeometry(place);
    QCoreApplication::processEvents();
    const QRect placed = Frame().geometry();
    Rows().setSizes({150, 300});
    Columns(Frame().PcRow()).setSizes({310, 380});
    const QList<int> rows = Rows().sizes();
    const QList<int> columns = Columns(Frame().PcRow()).sizes();
    CommandRouter& router = Frame().Router();
    for (int id :
         {cmd::kViewListPc, cmd::kSortSizePc, cmd::kViewLargeIconDevice, cmd::kSortKindDevice}) {
        ASSERT_TRUE(router.Execute(id)) << id;
    }
    ASSERT_NE(rows, QList<int>({240, 260})) << "the test must move the splits off their defaults";

    ASSERT_NO_FATAL_FAILURE(Restart(kEnglish));
    Frame().show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().geometry(), placed);
    EXPECT_EQ(Rows().sizes(), rows);
    EXPECT_EQ(Columns(Frame().PcRow()).sizes(), columns);
    EXPECT_EQ(Columns(Frame().DeviceRow()).sizes(), columns) << "both rows share their split";
    CommandRouter& restarted = Frame().Router();
    for (int id :
         {cmd::kViewListPc, cmd::kSortSizePc, cmd::kViewLargeIconDevice, cmd::kSortKindDevice}) {
        EXPECT_TRUE(restarted.StateOf(id).checked) << id;
    }
    EXPECT_EQ(Frame().PcListView()->ViewMode(), 2);
    EXPECT_EQ(Frame().DeviceListView()->ViewMode(), 0);
}

TEST_F(WindowMemoryTest, APlaceOnAScreenThatIsGoneOpensOnTheScreenThatIsThere) {
    ASSERT_NO_FATAL_FAILURE(Start(kEnglish));
    Frame().show();
    // Where a second monitor to the right used to be.
    Frame().setGeometry(QRect(Available().right() + 1500, Available().top() + 40, 600, 400));
    QCoreApplication::processEvents();

    ASSERT_NO_FATAL_FAILURE(Restart(kEnglish));
    Frame().show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Available().contains(Frame().geometry().topLeft()))
        << Frame().geometry().x() << "," << Frame().geometry().y();
}

}  // namespace
}  // namespace kemo::app::test
