// SPDX-License-Identifier: MIT
#include "app/windows/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace kemo::app {
namespace {

// Scripts whose characters are typed through an input method, not with Alt and one key.
bool ComposedScript(QChar c) {
    switch (c.script()) {
        case QChar::Script_Han:
        case QChar::Script_Hangul:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
            return true;
        default:
            return false;
    }
}

bool Typeable(QChar c) {
    return c.isLetterOrNumber() && !ComposedScript(c);
}

// The position of an explicit mnemonic in `text`, or -1 ("&&" is a literal ampersand).
int ExistingMnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                return i + 1;
            }
            ++i;
        }
    }
    return -1;
}

QString Escaped(QString text) {
    return text.replace(u'&', QLatin1String("&&"));
}

// Candidates in order of preference: the first letter of each word, then every other letter.
QList<int> CandidatePositions(const QString& text) {
    QList<int> words;
    QList<int> others;
    for (int i = 0; i < text.size(); ++i) {
        if (!Typeable(text[i])) {
            continue;
        }
        const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
        (wordStart ? words : others).append(i);
    }
    return words + others;
}

// Latin letters for a text with none of its own: those of its catalog key, last word first
// ("ID_FILE_RENAME" offers R, E, N, ... before F), then the alphabet and the digits.
QString FallbackLetters(const QString& key) {
    QString letters;
    const QStringList words = key.toUpper().split(u'_', Qt::SkipEmptyParts);
    for (auto word = words.crbegin(); word != words.crend(); ++word) {
        if (*word == QLatin1String("ID") || *word == QLatin1String("IDS") ||
            *word == QLatin1String("IDM")) {
            continue;
        }
        for (QChar c : *word) {
            if (c.isLetter() && c.unicode() < 0x80) {
                letters += c;
            }
        }
    }
    letters += QLatin1String("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    return letters;
}

QString WithMnemonic(const QString& text, const QString& key, QSet<QString>& used) {
    if (const int at = ExistingMnemonic(text); at >= 0) {
        used.insert(text[at].toLower());
        return text;
    }
    for (int at : CandidatePositions(text)) {
        const QString letter = text[at].toLower();
        if (!used.contains(letter)) {
            used.insert(letter);
            return Escaped(text.left(at)) + u'&' + Escaped(text.mid(at));
        }
    }
    for (QChar c : FallbackLetters(key)) {
        const QString letter = c.toLower();
        if (!used.contains(letter)) {
            used.insert(letter);
            return Escaped(text) + QStringLiteral("(&") + c + u')';
        }
    }
    return Escaped(text);  // more entries than letters: reachable by the arrow keys only
}

void AssignAll(const QList<QAction*>& actions) {
    QSet<QString> used;
    for (QAction* action : actions) {
        if (action->isSeparator() || action->text().isEmpty()) {
            continue;
        }
        action->setText(WithMnemonic(action->text(), action->objectName(), used));
    }
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu()) {
            AssignMnemonics(*sub);
        }
    }
}

}  // namespace

void AssignMnemonics(QMenu& menu) {
    AssignAll(menu.actions());
}

void AssignMnemonics(QMenuBar& bar) {
    AssignAll(bar.actions());
}

QString WithoutMnemonic(const QString& text) {
    static const QRegularExpression appended(QStringLiteral("\\(&[^&]\\)$"));
    QString plain = text;
    plain.remove(appended);
    QString result;
    for (int i = 0; i < plain.size(); ++i) {
        if (plain[i] == u'&' && i + 1 < plain.size()) {
            ++i;  // "&&" stands for one ampersand, "&x" for x
        }
        result += plain[i];
    }
    return result;
}

}  // namespace kemo::app
