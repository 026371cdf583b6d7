// SPDX-License-Identifier: MIT
#pragma once

// The whole program started off screen for the PC side's tests: a temporary ROOT with the
// working directory ROOT/wd (a language file whose every text is "SECTION/KEY"), an owned
// emulated recorder (ROOT/recorder/C and D) on a virtual clock, and ROOT/pc for PC files.
// Message boxes are answered and recorded.

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/windows/MessageBox.h"
#include "platform/Clock.h"
#include "tests/app/common/TestSupport.h"

namespace kemo::recorder {
class AttachedRecorder;
}

namespace kemo::app {
class CMainFrame;
class CPcListView;
class CZLDApp;
class CZLDDoc;
class CZLDView;
}  // namespace kemo::app

namespace kemo::app::test {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

struct MenuItemSeen {
    QString text;
    bool enabled = false;
    bool checked = false;
    bool operator==(const MenuItemSeen&) const = default;
};
void PrintTo(const MenuItemSeen& item, std::ostream* out);

// "SECTION/KEY", what the test catalog says for every text.
QString Named(const char* section, const char* key);

class PcTest : public ::testing::Test {
public:
    PcTest();
    ~PcTest() override;

    void Start();
    CMainFrame& Frame() const;
    CZLDDoc& Doc() const;
    CPcListView& List() const;
    CZLDView& Tree() const;

    fs::path Root() const { return m_root; }
    // The home folder of the test: ROOT/home, its desktop data (the Trash) below it.
    fs::path Home() const { return m_root / "home"; }
    fs::path TrashFiles() const { return Home() / ".local" / "share" / "Trash" / "files"; }
    fs::path Pc(const std::string& name = {}) const;
    fs::path AreaD() const { return m_root / "recorder" / "D"; }
    static QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

    // Shows the folder in the PC tree and list, as clicking it in the tree does.
    void ShowPcFolder(const fs::path& folder);
    void Select(const std::vector<std::string>& names);
    std::vector<std::string> Shown() const;

    // The items of the menu that `open` opens (sub-menu items after their menu's).
    static std::vector<MenuItemSeen> SeeMenu(const std::function<void()>& open);
    // Opens the menu and picks the item of that text, as a user would with the keyboard.
    static void ChooseInMenu(const std::function<void()>& open, const QString& text);
    bool RunScheduler(int maxTicks = 20000);

    std::vector<Box> m_boxes;
    BoxAnswer m_answer = BoxAnswer::Yes;

private:
    fs::path m_root;
    QString m_previousDirectory;
    QByteArray m_previousHome;
    QByteArray m_previousDataHome;
    QByteArray m_previousConfigHome;
    platform::ScopedVirtualClock m_clock;
    std::unique_ptr<recorder::AttachedRecorder> m_recorder;
    std::unique_ptr<CZLDApp> m_app;
};

}  // namespace kemo::app::test
