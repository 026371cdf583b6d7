// SPDX-License-Identifier: MIT
// What a screen reader announces for the panes, their caption strips and the progress window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QListView>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

#include "DesktopHarness.h"
#include "app/frame/MainFrame.h"
#include "app/windows/Accessibility.h"
#include "app/windows/TransferProgressDlg.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

QString AccessibleText(QObject* object, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible != nullptr ? accessible->text(kind) : QStringLiteral("<none>");
}

// Expected texts are UTF-8 and go through QString::fromUtf8 before comparing. The label ends up in
// the test's name, so it must be unique and hold only letters, digits or underscores.
struct LanguageCase {
    const char* label;
    int languageId;
    const char* pcFolders;
    const char* pcFiles;
    const char* recorderFolders;
    const char* recorderFiles;
    const char* myComputer;
    const char* progress;
};

class AccessibleNamesTest : public DesktopTest,
                            public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(AccessibleNamesTest, EveryPaneViewIsNamedApartInTheWindowsLanguage) {
    const LanguageCase& c = GetParam();
    // Start() reports failure with ASSERT, which returns only from Start() itself; the wrapper
    // ends the test here, before Frame() is used on a program that did not start.
    ASSERT_NO_FATAL_FAILURE(Start(c.languageId));
    // Six views share four names: the details and icon views of one file list must be announced
    // alike.
    const struct {
        QWidget* view;
        const char* name;
    } views[] = {
        {Frame().PcTreeView()->Tree(), c.pcFolders},
        {Frame().PcListView()->DetailsView(), c.pcFiles},
        {Frame().PcListView()->IconView(), c.pcFiles},
        {Frame().DeviceTreeView()->Tree(), c.recorderFolders},
        {Frame().DeviceListView()->DetailsView(), c.recorderFiles},
        {Frame().DeviceListView()->IconView(), c.recorderFiles},
    };
    for (const auto& v : views) {
        EXPECT_EQ(AccessibleText(v.view, QAccessible::Name), QString::fromUtf8(v.name))
            << v.view->metaObject()->className();
        EXPECT_FALSE(AccessibleText(v.view, QAccessible::Description).isEmpty()) << v.name;
    }
}

TEST_P(AccessibleNamesTest, CaptionStripsReadAsLabelsWithTheirShownText) {
    const LanguageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.languageId));
    QWidget* pcTree = Frame().PcTreeView();
    QWidget* deviceTree = Frame().DeviceTreeView();
    pcTree->grab();  // paints the strips
    deviceTree->grab();

    for (QWidget* pane : {pcTree, deviceTree}) {
        QWidget* strip = CaptionStripObject(*pane);
        ASSERT_NE(strip, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(strip);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::StaticText);
        // Both sides come from the running pane, so this holds in either language without a table
        // entry; a fixed text is compared only for the PC tree, after the loop.
        EXPECT_EQ(accessible->text(QAccessible::Name), pane->toolTip()) << "the text it shows";
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty());
        EXPECT_EQ(strip->geometry().top(), 0);
        EXPECT_EQ(strip->width(), pane->width());
    }
    EXPECT_EQ(AccessibleText(CaptionStripObject(*pcTree), QAccessible::Name),
              QString::fromUtf8(c.myComputer));
    EXPECT_EQ(CaptionStripObject(*Frame().PcListView()), nullptr) << "file lists have no strip";
}

TEST_P(AccessibleNamesTest, ProgressWindowIsNamed) {
    const LanguageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.languageId));
    // Not shown here: the name must be there once the window is built. The frame is its parent,
    // but the window is a local and so is destroyed first, leaving the frame nothing to delete
    // twice.
    CTransferProgressDlg window(CTransferProgressDlg::Download, false, &Frame());

    EXPECT_EQ(AccessibleText(&window, QAccessible::Name), QString::fromUtf8(c.progress));
    EXPECT_FALSE(AccessibleText(&window, QAccessible::Description).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AccessibleNamesTest,
    ::testing::Values(LanguageCase{"Korean", 1042, "PC 폴더", "PC 파일", "녹음기 폴더",
                                   "녹음기 파일", "내 컴퓨터", "전송 진행 상황"},
                      LanguageCase{"English", 1033, "PC folders", "PC files", "Recorder folders",
                                   "Recorder files", "My Computer", "Transfer progress"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
}  // namespace kemo::app::test
