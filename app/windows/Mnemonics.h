// SPDX-License-Identifier: MIT
#pragma once

// Keyboard mnemonics for menus whose texts come from the language file: every title and entry
// of a menu gets a letter of its own, so that Alt+letter (or the letter inside an open menu)
// reaches it in every language.

class QMenu;
class QMenuBar;
class QString;

namespace kemo::app {

// Gives the entries of `menu` (submenu titles included, their own entries too) mnemonics that
// do not clash within the menu. A text already holding one keeps it. Where the text has no
// letter a keyboard can type with Alt (Hangul, kana, Han), a Latin letter is appended in
// parentheses, taken from the entry's catalog key (the action's object name) where it can be.
void AssignMnemonics(QMenu& menu);

// The same for the titles of a menu bar and, below them, every menu.
void AssignMnemonics(QMenuBar& bar);

// The text as a reader sees it: mnemonic markers, and an appended "(&X)", removed.
QString WithoutMnemonic(const QString& text);

}  // namespace kemo::app
