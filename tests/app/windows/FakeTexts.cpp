// SPDX-License-Identifier: MIT
#include "FakeTexts.h"

#include <utility>

#include "app/texts/Texts.h"

namespace kemo::app {
namespace {

// Replaces the catalog lookup with one that reads whichever table a test has installed and
// otherwise answers with the key in brackets. ScopedTexts points this shared pointer at its own
// table and puts the former one back when destroyed, so nested scopes must end in reverse order of
// creation.
const testing::TextTable* g_texts = nullptr;

std::string TableKey(std::string_view section, std::string_view key) {
    std::string joined(section);
    joined += '/';
    joined += key;
    return joined;
}

}  // namespace

namespace testing {

QString KeyText(std::string_view section, std::string_view key) {
    return QStringLiteral("[%1]").arg(QString::fromStdString(TableKey(section, key)));
}

ScopedTexts::ScopedTexts(TextTable texts) : m_texts(std::move(texts)), m_previous(g_texts) {
    g_texts = &m_texts;
}

ScopedTexts::~ScopedTexts() {
    g_texts = m_previous;
}

}  // namespace testing

QString Text(std::string_view section, std::string_view key) {
    if (g_texts != nullptr) {
        const auto found = g_texts->find(TableKey(section, key));
        if (found != g_texts->end()) {
            return found->second;
        }
    }
    return testing::KeyText(section, key);
}

}  // namespace kemo::app
