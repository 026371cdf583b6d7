// SPDX-License-Identifier: MIT
// The PC side in the window's language, as the desktop's file manager shows it: file types by
// the MIME database's names, never cut off in their column, and the home folder as "Home".
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>

#include "DesktopHarness.h"
#include "app/frame/MainFrame.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

struct LanguageRow {
    const char* label;
    int languageId;
    const char* wavType;
    const char* unknownType;  // a suffix the MIME database does not know
    const char* home;
};

class PcTypeNamesTest : public DesktopTest, public ::testing::WithParamInterface<LanguageRow> {
protected:
    void SetUp() override {
        // The PC side starts in the home folder, which is the test's own.
        m_home = QDir::homePath().toStdString();
        WriteBytes(m_home / "memo.wav", "RIFF");
        WriteBytes(m_home / "notes.qqq", "?");
        fs::create_directories(m_home / "Interviews");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove(m_home / "memo.wav", ignored);
        fs::remove(m_home / "notes.qqq", ignored);
        fs::remove_all(m_home / "Interviews", ignored);
    }
    // The Type column's text of the row named `name`, or "<none>".
    QString TypeOf(const QString& name) const {
        const QAbstractItemModel* model = Frame().PcListView()->DetailsView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name) {
                return model->index(row, 2).data().toString();
            }
        }
        return QStringLiteral("<none>");
    }
    fs::path m_home;
};

TEST_P(PcTypeNamesTest, TypesAndTheHomeFolderReadInTheWindowsLanguageAndAreNotCutOff) {
    const LanguageRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.languageId));
    CPcListView& list = *Frame().PcListView();
    ASSERT_EQ(TypeOf(QStringLiteral("memo.wav")), QString::fromUtf8(row.wavType));
    EXPECT_EQ(TypeOf(QStringLiteral("notes.qqq")), QString::fromUtf8(row.unknownType));

    const QTreeView* details = list.DetailsView();
    const QFontMetrics metrics(details->font());
    for (const char* name : {"memo.wav", "notes.qqq", "Interviews"}) {
        const QString type = TypeOf(QString::fromLatin1(name));
        EXPECT_GT(details->columnWidth(2), metrics.horizontalAdvance(type))
            << name << ": " << type.toStdString();
    }

    const QTreeWidget* tree = Frame().PcTreeView()->Tree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromUtf8(row.home));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PcTypeNamesTest,
    ::testing::Values(LanguageRow{"Korean", 1042, "WAV 오디오", "QQQ 파일", "홈"},
                      LanguageRow{"Japanese", 1041, "WAV オーディオ", "QQQ ファイル", "ホーム"},
                      LanguageRow{"Russian", 1049, "Аудио WAV", "QQQ файл", "Домашний каталог"},
                      LanguageRow{"English", 1033, "WAV audio", "QQQ File", "Home"}),
    [](const auto& language) { return std::string(language.param.label); });

}  // namespace
}  // namespace kemo::app::test
