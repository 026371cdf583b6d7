// SPDX-License-Identifier: MIT
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kemo::app {

// Brings Qt's own texts into line with the catalog file in use: the file name gives a language
// code, for which QtTranslation sets the default locale and installs the qtbase translation while
// it lives. "KEMO_KOR.TXT" gives "ko" in whatever case it is written; an unknown name gives an
// empty code and changes nothing.
QString QtLanguageOfFile(const std::filesystem::path& languageFile) {
    const QString name = QString::fromStdString(languageFile.filename().string()).toLower();
    if (name == QLatin1String("kemo_kor.txt")) {
        return QStringLiteral("ko");
    }
    if (name == QLatin1String("kemo_jpn.txt")) {
        return QStringLiteral("ja");
    }
    if (name == QLatin1String("kemo_rus.txt")) {
        return QStringLiteral("ru");
    }
    return {};
}

QtTranslation::QtTranslation(const std::filesystem::path& languageFile)
    : m_translator(std::make_unique<QTranslator>()) {
    const QString language = QtLanguageOfFile(languageFile);
    if (language.isEmpty() || QCoreApplication::instance() == nullptr) {
        return;
    }
    // Set even when the translation file then fails to load.
    QLocale::setDefault(QLocale(language));
    if (m_translator->load(QStringLiteral("qtbase_") + language,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        m_installed = QCoreApplication::installTranslator(m_translator.get());
    }
}

QtTranslation::~QtTranslation() {
    if (m_installed) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
    // This member was default-constructed before the constructor's body ran, so it holds the
    // default locale from before the change.
    QLocale::setDefault(m_previousLocale);
}

}  // namespace kemo::app
