// SPDX-License-Identifier: MIT
// Qt's own buttons follow the window's language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "DesktopHarness.h"
#include "app/windows/MessageBox.h"

namespace kemo::app::test {
namespace {

// The button texts of the next Yes/No question as the program shows it, answered No.
QStringList YesNoButtonTexts() {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            texts << button->text();
        }
        box->button(QMessageBox::No)->click();
    });
    SetMessageBoxHook(nullptr);  // the real box
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("caption"), QStringLiteral("question?"),
                             BoxIcon::Question, BoxButtons::YesNo),
              BoxAnswer::No);
    texts.sort();
    return texts;
}

struct ButtonCase {
    const char* label;
    int languageId;
    QStringList expected;  // sorted
};

class QtButtonsTest : public DesktopTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(QtButtonsTest, YesAndNoSpeakTheWindowsLanguage) {
    const std::unique_ptr<CZLDApp> app = MakeApp(GetParam().languageId);

    EXPECT_EQ(YesNoButtonTexts(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, QtButtonsTest,
    ::testing::Values(
        ButtonCase{"Korean", 1042, {QStringLiteral("아니요(&N)"), QStringLiteral("예(&Y)")}},
        ButtonCase{"Japanese", 1041, {QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}},
        ButtonCase{"Russian", 1049, {QStringLiteral("&Да"), QStringLiteral("&Нет")}},
        ButtonCase{"English", 1033, {QStringLiteral("&No"), QStringLiteral("&Yes")}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(DesktopTest, ButtonsAreEnglishAgainOnceTheKoreanProgramHasEnded) {
    MakeApp(1042).reset();

    EXPECT_EQ(YesNoButtonTexts(), QStringList({QStringLiteral("&No"), QStringLiteral("&Yes")}));
}

// A Korean system whose Korean file is missing reads the English file: Qt speaks English too.
TEST_F(DesktopTest, AKoreanSystemReadingTheEnglishFileGetsEnglishButtons) {
    WriteBytes(Root() / "wd" / "KEMO_def.txt",
               ReadBytes(fs::path(KEMO_TEST_LANG_DIR) / "KEMO_def.txt"));
    const CZLDApp app(1042);

    EXPECT_EQ(YesNoButtonTexts(), QStringList({QStringLiteral("&No"), QStringLiteral("&Yes")}));
}

}  // namespace
}  // namespace kemo::app::test
