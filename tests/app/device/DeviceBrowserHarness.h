// SPDX-License-Identifier: MIT
#pragma once

// The whole program, started off screen in a fresh temporary folder, with an emulated recorder
// the test can unplug: the recorder's storage areas are ROOT/recorder/C and ROOT/recorder/D, the
// PC folder for uploads is ROOT/pc, and the language file lies in ROOT/work, the working
// directory. Message boxes are answered by the test and recorded; time is virtual.

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/MessageBox.h"
#include "platform/Clock.h"
#include "tests/app/common/TestSupport.h"

class QTreeWidgetItem;

namespace kemo::recorder {
class AttachedRecorder;
struct FaultPlan;
}  // namespace kemo::recorder

namespace kemo::app {
class CDeviceTreeCtrl;
class CMainFrame;
class CTmListView;
class CTSQView;
class CZLDApp;
class CZLDDoc;
}  // namespace kemo::app

namespace kemo::app::test {

namespace fs = std::filesystem;

// A context menu as it stood when it opened: its items, those of its sub-menus after them.
struct MenuItemSeen {
    QString text;
    bool enabled;
    bool checked;
};
struct MenuSeen {
    bool opened = false;
    std::vector<MenuItemSeen> items;
    std::vector<QString> Checked() const;
};

// "SECTION" -> "KEY" -> value: lines that replace (or add to) the copied language file.
using TextOverrides = std::map<std::string, std::map<std::string, std::string>>;

struct Start {
    int languageId = 1033;
    const char* languageFile = "KEMO_eng.TXT";  // from lang/, copied into the working folder
    TextOverrides texts;
    bool recorder = true;  // plugged in before the program starts
};

class DeviceBrowserTest : public ::testing::Test {
protected:
    DeviceBrowserTest();
    ~DeviceBrowserTest() override;

    // Starts the program; the recorder's disk should be prepared first.
    void StartProgram(const Start& start = {});

    // The recorder's disk.
    fs::path AreaC() const { return m_recorderRoot / "C"; }
    fs::path AreaD() const { return m_recorderRoot / "D"; }
    fs::path PcFolder() const { return m_root / "pc"; }
    void MakeFolder(const fs::path& path);
    // Lines for ROOT/recorder/recorder.ini, read when the recorder is plugged in.
    void SetRecorderIni(const std::string& text);

    void Plug();
    void Unplug();
    // Unplugs the recorder and lets go of its folder, which another holder may then take.
    void Remove();
    // The plugged-in recorder's faults, armed between calls.
    recorder::FaultPlan& Faults();

    // The program.
    CZLDApp& App() { return *m_app; }
    CMainFrame& Frame();
    CZLDDoc& Doc();
    CTSQView& TreeView();
    CDeviceTreeCtrl& Tree();
    CTmListView& List();
    // Runs a command the way the menu does while the pane has the focus.
    bool RunInTree(int id);
    bool RunInList(int id);
    bool Run(int id);

    // Top nodes' labels, a node's children's labels, the list's names in order.
    std::vector<QString> TopLabels();
    static std::vector<QString> ChildLabels(QTreeWidgetItem* node);
    QTreeWidgetItem* Top(int i);
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& label);
    std::vector<QString> ListNames();
    void SelectInList(const std::vector<QString>& names);
    // Runs what opens a context menu, reads the menu and closes it without choosing.
    static MenuSeen SeeMenu(const std::function<void()>& open);

    // Advances the virtual clock tick by tick until the scheduler's timer stops; false when it
    // was still running after the given number of ticks.
    bool TickUntilIdle(int maxTicks = 400);
    // Ctrl+A in the details of the list, then Upload into PcFolder(), run to its end; false when
    // the command did not run or did not end.
    bool UploadEverythingShown();

    // The recorded boxes; the answer Yes/No boxes get.
    std::vector<Box> m_boxes;
    BoxAnswer m_answer = BoxAnswer::Yes;

    static QString T(const char* section, const char* key);

    platform::ScopedVirtualClock m_clock;

private:
    fs::path m_root;
    fs::path m_recorderRoot;
    QString m_previousDirectory;
    int m_codePage = 1252;
    std::unique_ptr<recorder::AttachedRecorder> m_recorder;
    std::unique_ptr<CZLDApp> m_app;
};

}  // namespace kemo::app::test
