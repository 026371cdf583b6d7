// SPDX-License-Identifier: MIT
#pragma once

// The catalog texts the windows read, under the test's control. A key no installed table holds
// reads "[SECTION/KEY]", so a test sees which key a line shows.

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kemo::app::testing {

// "SECTION/KEY" -> text
using TextTable = std::map<std::string, QString, std::less<>>;

QString KeyText(std::string_view section, std::string_view key);

// Installs a table of texts for its lifetime.
class ScopedTexts {
public:
    explicit ScopedTexts(TextTable texts);
    ~ScopedTexts();
    ScopedTexts(const ScopedTexts&) = delete;
    ScopedTexts& operator=(const ScopedTexts&) = delete;

private:
    TextTable m_texts;
    const TextTable* m_previous;
};

}  // namespace kemo::app::testing
