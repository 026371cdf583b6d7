// SPDX-License-Identifier: MIT
#pragma once

// Qt's own texts (the standard buttons, the file dialog) in the language of the window: the
// language of the catalog file that was actually found, so a Korean window whose file is
// missing and that reads English gets English buttons too.

#include <QLocale>
#include <QString>

#include <filesystem>
#include <memory>

class QTranslator;

namespace kemo::app {

// "ko", "ja", "ru" for the language files of their own; empty for the English ones.
QString QtLanguageOfFile(const std::filesystem::path& languageFile);

// Installed into the application while alive; the default locale follows the language.
class QtTranslation {
public:
    explicit QtTranslation(const std::filesystem::path& languageFile);
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    // False for English, and when Qt's translations of the language are not installed.
    bool Installed() const { return m_installed; }

private:
    std::unique_ptr<QTranslator> m_translator;
    bool m_installed = false;
    QLocale m_previousLocale;
};

}  // namespace kemo::app
