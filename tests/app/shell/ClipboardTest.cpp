// SPDX-License-Identifier: MIT
// Copy and paste with the keys people use: recorder files copied and pasted on the PC upload
// there, PC files (KEMO's own copy or the desktop's file manager's) pasted on the recorder
// download there, each through the same command, checks and questions as the toolbar.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "ShellHarness.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ZLDDoc.h"
#include "app/startup/ZLDApp.h"
#include "devicepane/DeviceListView.h"
#include "pcpane/PcListView.h"

namespace kemo::app::test {
namespace {

// Sends the copy and paste keys to the two file lists and follows the files to the other side.
// PressIn() gives a list the focus and presses the key there; a paste that is accepted starts a
// transfer, which RunScheduler() then carries to its end. Only after that are the bytes compared.
// The clipboard is shared by all tests in the process, so SetUp empties it before each one.
class ClipboardTest : public ShellTest {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    // The view has the keyboard, as after a click into it, and gets the key.
    void PressIn(QWidget* view, QKeySequence::StandardKey key) {
        Frame().show();
        // Qt gives the focus only to a widget in the active window. Without this the key could
        // miss the shortcut handling of the list.
        QApplication::setActiveWindow(&Frame());
        view->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // A standard key can have several bindings on a platform. The first one is used, and its
        // first key combination.
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(view, combination.key(), combination.keyboardModifiers());
        QCoreApplication::processEvents();
    }
};

TEST_F(ClipboardTest, RecorderFilesCopiedAndPastedOnThePcArriveByteForByte) {
    const std::string memo = PatternBytes(70'000, 3);
    const std::string note = PatternBytes(4'000, 4);
    WriteBytes(AreaC() / "memo.wav", memo);
    WriteBytes(AreaC() / "note.wav", note);
    // Stays unselected, so its absence on the PC shows that only the selection is copied.
    WriteBytes(AreaC() / "left.wav", "not copied");
    fs::create_directories(Root() / "pc");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    // SelectByName() adds to the selection: both files are expected to arrive after these two
    // calls.
    Frame().DeviceListView()->SelectByName(QStringLiteral("memo.wav"));
    Frame().DeviceListView()->SelectByName(QStringLiteral("note.wav"));

    PressIn(DeviceList(), QKeySequence::Copy);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasUrls())
        << "a recorder file is no PC file another program could open";
    PressIn(PcList(), QKeySequence::Paste);
    // The results are looked at only once the scheduler has worked through the transfer the paste
    // started.
    ASSERT_TRUE(RunScheduler());

    EXPECT_TRUE(HoldsBytes(Pc("memo.wav"), memo));
    EXPECT_TRUE(HoldsBytes(Pc("note.wav"), note));
    EXPECT_FALSE(fs::exists(Pc("left.wav")));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ClipboardTest, PcFilesCopiedInKemoPasteOnTheRecorderAndTheDesktopCanTakeThem) {
    const std::string one = PatternBytes(9'000, 5);
    WriteBytes(Pc("one.wav"), one);
    WriteBytes(Pc("two.wav"), "left");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    Frame().PcListView()->SelectByName(QStringLiteral("one.wav"));

    PressIn(PcList(), QKeySequence::Copy);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(PcPath("one.wav"))});
    // File managers that know this format read the first line as the action. "copy" tells them to
    // leave the source files where they are, where "cut" would move them.
    EXPECT_TRUE(copied->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));
    PressIn(DeviceList(), QKeySequence::Paste);
    ASSERT_TRUE(RunScheduler());

    EXPECT_TRUE(HoldsBytes(AreaC() / "one.wav", one));
    EXPECT_FALSE(fs::exists(AreaC() / "two.wav"));
}

TEST_F(ClipboardTest, FilesCopiedInTheDesktopsFileManagerPasteOnTheRecorderWithItsQuestion) {
    const std::string fresh = PatternBytes(6'000, 6);
    WriteBytes(Root() / "elsewhere" / "memo.wav", fresh);
    // The same name on the recorder with other content is what brings up the replace question.
    WriteBytes(AreaC() / "memo.wav", "the recorder's own");
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* mime = new QMimeData;  // the clipboard takes it
    // Only the plain URI list is offered, without the format KEMO's own copy adds. Each entry is
    // an encoded URL ended by a carriage return and a line feed, as the format requires.
    mime->setData(
        QStringLiteral("text/uri-list"),
        QUrl::fromLocalFile(QString::fromStdString((Root() / "elsewhere" / "memo.wav").string()))
                .toEncoded() +
            "\r\n");
    QGuiApplication::clipboard()->setMimeData(mime);
    // The answer is queued first, because the question can come up as soon as the paste is
    // handled.
    AnswerBoxes({BoxAnswer::Replace});

    PressIn(DeviceList(), QKeySequence::Paste);
    ASSERT_TRUE(RunScheduler());
    ASSERT_EQ(Boxes().size(), 1u) << "the replace question, as from the toolbar";
    // The old text is gone and the new bytes are in its place, so the answer was carried out.
    EXPECT_TRUE(HoldsBytes(AreaC() / "memo.wav", fresh));
}

TEST_F(ClipboardTest, EachSideTakesOnlyWhatTheOtherSideCopied) {
    WriteBytes(AreaC() / "memo.wav", "on the recorder");
    WriteBytes(Pc("one.wav"), "on the PC");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowPcFolder();
    Frame().DeviceListView()->SelectByName(QStringLiteral("memo.wav"));
    PressIn(DeviceList(), QKeySequence::Copy);
    PressIn(DeviceList(), QKeySequence::Paste);
    // An idle timer means that the paste started no transfer. There is nothing to run the
    // scheduler for.
    EXPECT_FALSE(Frame().TimerActive()) << "recorder files do not paste onto the recorder";

    Frame().PcListView()->SelectByName(QStringLiteral("one.wav"));
    // Replaces the recorder files on the clipboard, so the second paste is judged by PC files
    // alone.
    PressIn(PcList(), QKeySequence::Copy);
    PressIn(PcList(), QKeySequence::Paste);
    EXPECT_FALSE(Frame().TimerActive()) << "PC files do not paste onto the PC";
    // No second copy of memo.wav and no one.wav: neither paste wrote to the recorder.
    EXPECT_EQ(EntryNames(AreaC()), std::vector<std::string>{"memo.wav"});
}

}  // namespace
}  // namespace kemo::app::test
