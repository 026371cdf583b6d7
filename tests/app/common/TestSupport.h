// SPDX-License-Identifier: MIT
#pragma once

// What the window test suites share: temporary folders, file helpers, a language file whose
// every text names its own section and key, a recorder of the message boxes shown, and the
// label editor of a view as a user types into it.

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/windows/MessageBox.h"
#include "tests/support/TestFiles.h"

class QAbstractItemView;
class QLineEdit;

// Readable QStrings in failure messages.
void PrintTo(const QString& text, std::ostream* out);

namespace kemo::app::test {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// The process's working directory while alive (the catalog resolves its file from it).
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const fs::path& folder);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    QString m_previous;
};

using kemo::test::EntryNames;
using kemo::test::HoldsBytes;
using kemo::test::PatternBytes;
using kemo::test::ReadBytes;
using kemo::test::SetLocalModificationTime;
using kemo::test::WriteBytes;

// The English language file with every value replaced by "SECTION/KEY" (so a caption shows
// which text it was given), and the values in `overrides` (keyed "SECTION/KEY") as given.
std::string NamedCatalog(const std::map<std::string, std::string>& overrides = {});
// What the named catalog says for a message box's caption and text.
QString CaptionOf(const char* key);
QString TextOf(const char* key);

struct Box {
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::Stop;
    BoxButtons buttons = BoxButtons::Ok;
    bool operator==(const Box&) const = default;
};
void PrintTo(const Box& box, std::ostream* out);

// Answers every message box while alive and keeps what each one said.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<Box>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }
    void SetAnswer(BoxAnswer answer) { m_answer = answer; }
    // Runs as each box is shown, before it is answered.
    void SetObserver(std::function<void()> observer) { m_observer = std::move(observer); }

private:
    std::vector<Box> m_shown;
    BoxAnswer m_answer = BoxAnswer::Yes;
    std::function<void()> m_observer;
};

// The label editor open over the view, or null when no label is being edited.
QLineEdit* OpenEditor(QAbstractItemView* view);
// Types the text into the open editor and presses Return.
void TypeIntoEditor(QAbstractItemView* view, const QString& text);
// Delivers what the views have queued for themselves (posted events, zero timers).
void Settle();

}  // namespace kemo::app::test
