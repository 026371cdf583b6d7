// SPDX-License-Identifier: MIT
#include "TestSupport.h"

#include <unistd.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <sstream>

// Gives window tests their surroundings and the means to drive them. Several helpers work as
// scopes: the constructor changes something the whole process shares, such as the working
// directory or the message box hook, and the destructor sets it back or clears it. NamedCatalog
// writes texts that spell their own section and key, and CaptionOf and TextOf build the same
// strings for comparison. TypeIntoEditor finds its target with OpenEditor and ends with Settle, so
// the typed label has been committed when it returns.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kemo::app::test {

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kemo-test-XXXXXX").string();
    // mkdtemp fills in the X's in place and returns a pointer into the pattern, so the string must
    // be writable and outlive the copy into m_path.
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    m_path = made;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ignored);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const fs::path& folder)
    : m_previous(QDir::currentPath()) {
    EXPECT_TRUE(QDir::setCurrent(QString::fromStdString(folder.string())));
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    QDir::setCurrent(m_previous);
}

std::string NamedCatalog(const std::map<std::string, std::string>& overrides) {
    std::ifstream in(KEMO_LANGUAGE_SOURCE);
    EXPECT_TRUE(in.good()) << KEMO_LANGUAGE_SOURCE;
    std::ostringstream out;
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
            out << line << '\n';
            continue;
        }
        const std::size_t equals = line.find('=', 1);  // the key "|" is one character
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string name = section + "/" + key;
        const auto given = overrides.find(name);
        out << key << '=' << (given != overrides.end() ? given->second : name) << '\n';
    }
    return out.str();
}

QString CaptionOf(const char* key) {
    return QStringLiteral("MESSAGE_CAPTION/") + QLatin1String(key);
}

QString TextOf(const char* key) {
    return QStringLiteral("LOADSTRING/") + QLatin1String(key);
}

void PrintTo(const Box& box, std::ostream* out) {
    // Indexed by the icon's numeric value, so the order must follow BoxIcon and a new icon needs a
    // name here.
    static constexpr const char* kIcons[] = {"stop", "question", "exclamation", "information",
                                             "no icon"};
    *out << "{\"" << box.caption.toStdString() << "\", \"" << box.text.toStdString() << "\", "
         << kIcons[static_cast<int>(box.icon)]
         << (box.buttons == BoxButtons::YesNo         ? ", yes/no}"
             : box.buttons == BoxButtons::ReplaceSkip ? ", replace/skip/all/cancel}"
                                                      : "}");
}

BoxRecorder::BoxRecorder() {
    SetMessageBoxHook(
        [this](const QString& caption, const QString& text, BoxIcon icon, BoxButtons buttons) {
            // Stored before the observer runs, so the observer already finds this box at the end
            // of Shown().
            m_shown.push_back({caption, text, icon, buttons});
            if (m_observer) {
                m_observer();
            }
            // The answer from SetAnswer counts only for boxes that offer a choice; a plain box can
            // only be acknowledged.
            if (buttons == BoxButtons::Ok) {
                return BoxAnswer::Ok;
            }
            return m_answer;
        });
}

BoxRecorder::~BoxRecorder() {
    // Clears the hook instead of bringing back an earlier one, so recorders cannot be nested.
    SetMessageBoxHook(nullptr);
}

QLineEdit* OpenEditor(QAbstractItemView* view) {
    // A closed editor is hidden at once and deleted later.
    for (QLineEdit* edit : view->viewport()->findChildren<QLineEdit*>()) {
        if (edit->isVisibleTo(view)) {
            return edit;
        }
    }
    return nullptr;
}

void TypeIntoEditor(QAbstractItemView* view, const QString& text) {
    QLineEdit* edit = OpenEditor(view);
    // This leaves only the helper itself; a test that must stop here has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(edit, nullptr) << "no label is being edited";
    edit->selectAll();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    // The view commits a typed label from its event queue, not inside the key press.
    Settle();
}

void Settle() {
    // Handling one event can queue another, so a single pass may not be enough; a fixed number of
    // passes also ends when something keeps queuing.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

}  // namespace kemo::app::test
