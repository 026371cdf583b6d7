// SPDX-License-Identifier: MIT
// The menus without a mouse, in every language of the program: each title and entry has a
// letter of its own, F10 and Alt+letter open the menus, Shift+F10 and the Menu key a pane's
// context menu, whose entries a screen reader finds with their names and states.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <set>

#include "DesktopHarness.h"
#include "app/frame/MainFrame.h"
#include "app/windows/Mnemonics.h"
#include "devicepane/DeviceListView.h"
#include "devicepane/DeviceTreeView.h"
#include "pcpane/PcListView.h"
#include "pcpane/PcTreeView.h"

namespace kemo::app::test {
namespace {

// The mnemonic letter of a caption, lower-cased; empty when it has none or more than one.
QString MnemonicOf(const QString& text) {
    QString found;
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') {
            continue;
        }
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (!found.isEmpty()) {
            return {};
        }
        found = text[i + 1].toLower();
    }
    return found;
}

// Every entry of the menu has one mnemonic and no two share one; the same below it.
void ExpectUniqueMnemonics(const QList<QAction*>& actions, const QString& where) {
    std::set<QString> used;
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            continue;
        }
        const QString letter = MnemonicOf(action->text());
        EXPECT_FALSE(letter.isEmpty())
            << where.toStdString() << ": " << action->text().toStdString();
        EXPECT_TRUE(used.insert(letter).second)
            << where.toStdString() << ": " << action->text().toStdString() << " repeats "
            << letter.toStdString();
        if (QMenu* sub = action->menu()) {
            ExpectUniqueMnemonics(sub->actions(), where + u'/' + WithoutMnemonic(action->text()));
        }
    }
}

struct MenuItemHeard {
    QString name;
    bool enabled;
};

// What a screen reader finds in the open popup menu, through its accessible interface.
std::vector<MenuItemHeard> HeardItems(QMenu& menu) {
    std::vector<MenuItemHeard> heard;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&menu);
    if (accessible == nullptr) {
        return heard;
    }
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* item = accessible->child(i);
        if (item == nullptr || item->role() == QAccessible::Separator) {
            continue;
        }
        heard.push_back({item->text(QAccessible::Name), !item->state().disabled});
    }
    return heard;
}

// Whether a reader walking down from the window finds the open menu: Qt leaves popups out of
// the application's children, so the menu must hang below the pane it belongs to.
bool ReachableFromItsPane(QMenu& menu) {
    QAccessibleInterface* target = QAccessible::queryAccessibleInterface(&menu);
    for (QWidget* pane = menu.parentWidget(); pane != nullptr; pane = pane->parentWidget()) {
        QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(pane);
        if (parent == nullptr) {
            continue;
        }
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i) == target) {
                return parent->indexOfChild(target) == i;
            }
        }
    }
    return false;
}

struct Language {
    const char* label;
    int id;
};

class KeyboardMenusTest : public DesktopTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(GetParam().id));
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        Frame().grab();  // lays the menu bar out, as its first paint does
        QCoreApplication::processEvents();
    }
    // Runs `press` and, once a popup menu is up, `inspect` inside its event loop; the menu is
    // closed after. False when no menu opened.
    bool WithPopup(const std::function<void()>& press, const std::function<void(QMenu&)>& inspect) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            opened = true;
            inspect(*menu);
            menu->close();
        });
        press();
        QCoreApplication::processEvents();
        if (auto* left = QApplication::activePopupWidget()) {
            left->close();
        }
        // The offscreen platform leaves the closed popup the active window; a desktop does not.
        QApplication::setActiveWindow(&Frame());
        QCoreApplication::processEvents();
        return opened;
    }
};

TEST_P(KeyboardMenusTest, EveryMenuTitleAndEntryHasALetterOfItsOwn) {
    ExpectUniqueMnemonics(Frame().menuBar()->actions(), QStringLiteral("menu bar"));
}

TEST_P(KeyboardMenusTest, F10OpensTheFirstMenuAndAltWithATitlesLetterItsMenu) {
    const QList<QAction*> titles = Frame().menuBar()->actions();
    ASSERT_GE(titles.size(), 4);
    QString shown;
    EXPECT_TRUE(WithPopup([&] { QTest::keyClick(&Frame(), Qt::Key_F10); },
                          [&](QMenu& menu) { shown = menu.title(); }));
    EXPECT_EQ(shown, titles[0]->text());

    // The Transfer menu, which had no way in without a mouse.
    QAction* transfer = titles[2];
    const QString letter = MnemonicOf(transfer->text());
    ASSERT_FALSE(letter.isEmpty());
    shown.clear();
    EXPECT_TRUE(WithPopup(
        [&] {
            const auto key = static_cast<Qt::Key>(letter.toUpper()[0].unicode());

            QTest::sendKeyEvent(QTest::Click, &Frame(), key, letter, Qt::AltModifier);
        },
        [&](QMenu& menu) { shown = menu.title(); }))
        << letter.toStdString();
    EXPECT_EQ(shown, transfer->text());
}

TEST_P(KeyboardMenusTest, ShiftF10AndTheMenuKeyOpenTheFocusedPanesMenuThatAScreenReaderLists) {
    struct Pane {
        const char* label;
        QWidget* view;
    };
    const Pane panes[] = {
        {"PC folders", Frame().PcTreeView()->Tree()},
        {"PC files", Frame().PcListView()->DetailsView()},
        {"recorder folders", Frame().DeviceTreeView()->Tree()},
        {"recorder files", Frame().DeviceListView()->DetailsView()},
    };
    for (const Pane& pane : panes) {
        pane.view->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        for (const QKeyCombination key :
             {QKeyCombination(Qt::SHIFT, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
            std::vector<MenuItemHeard> heard;
            std::vector<MenuItemHeard> actions;
            bool reachable = false;
            const bool opened = WithPopup(
                [&] { QTest::keyClick(pane.view, key.key(), key.keyboardModifiers()); },
                [&](QMenu& menu) {
                    ExpectUniqueMnemonics(menu.actions(), QString::fromLatin1(pane.label));
                    heard = HeardItems(menu);
                    reachable = ReachableFromItsPane(menu);
                    for (QAction* action : menu.actions()) {
                        if (!action->isSeparator()) {
                            // A reader says the caption without its marker, "(D)" included.
                            actions.push_back(
                                {QString(action->text()).remove(u'&'), action->isEnabled()});
                        }
                    }
                });
            ASSERT_TRUE(opened) << pane.label << " " << QKeySequence(key).toString().toStdString();
            EXPECT_TRUE(reachable) << pane.label << ": a reader walking the tree finds the menu";
            ASSERT_EQ(heard.size(), actions.size()) << pane.label;
            ASSERT_FALSE(heard.empty()) << pane.label;
            for (std::size_t i = 0; i < heard.size(); ++i) {
                EXPECT_EQ(heard[i].name, actions[i].name) << pane.label;
                EXPECT_EQ(heard[i].enabled, actions[i].enabled)
                    << pane.label << ": " << actions[i].name.toStdString();
                EXPECT_FALSE(heard[i].name.contains(u'&')) << heard[i].name.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardMenusTest,
                         ::testing::Values(Language{"English", 1033}, Language{"Korean", 1042},
                                           Language{"Japanese", 1041}, Language{"Russian", 1049},
                                           Language{"Default", 1031}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace kemo::app::test
