// SPDX-License-Identifier: MIT
#include "LocaleCodePage.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace kemo::tools {
namespace {

// Turns the locale settings into a code page number. The first variable with a value decides
// alone, even if its locale is unknown and ends in this default; later ones are not consulted. Its
// name is cut into language and territory, and the language picks the code page, with the
// territory mattering only for Chinese.
constexpr int kDefaultCodePage = 1252;

// Language codes whose text the recorder keeps in one code page regardless of territory.
constexpr std::array<std::pair<std::string_view, int>, 12> kLanguageCodePages{{
    {"ko", 949},
    {"ja", 932},
    {"ru", 1251},
    {"uk", 1251},
    {"be", 1251},
    {"bg", 1251},
    {"cs", 1250},
    {"hu", 1250},
    {"pl", 1250},
    {"ro", 1250},
    {"sk", 1250},
    {"sl", 1250},
}};

// Compares exact upper-case codes; a bare "zh", with an empty territory, gets the default.
int ChineseCodePage(std::string_view territory) {
    if (territory == "CN" || territory == "SG") {
        return 936;
    }
    if (territory == "TW" || territory == "HK") {
        return 950;
    }
    return kDefaultCodePage;
}

}  // namespace

int CodePageForLocaleName(std::string_view localeName) {
    // language[_territory][.codeset][@modifier]
    const std::size_t end = localeName.find_first_of(".@");
    // "ko_KR.UTF-8" is cut at index 5 to "ko_KR", then split at index 2 into "ko" and "KR", giving
    // 949. Without a dot or at sign, end is npos and substr keeps the whole name.
    const std::string_view languageAndTerritory = localeName.substr(0, end);
    const std::size_t underscore = languageAndTerritory.find('_');
    const std::string_view language = languageAndTerritory.substr(0, underscore);
    const std::string_view territory = underscore == std::string_view::npos
                                           ? std::string_view()
                                           : languageAndTerritory.substr(underscore + 1);
    if (language == "zh") {
        return ChineseCodePage(territory);
    }
    if (language == "tr") {
        return 1254;
    }
    // Names such as "C" or "de_DE" match no entry and fall through to the default.
    for (const auto& [code, codePage] : kLanguageCodePages) {
        if (language == code) {
            return codePage;
        }
    }
    return kDefaultCodePage;
}

int CodePageForLocaleVariables(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && *value != '\0') {
            return CodePageForLocaleName(value);
        }
    }
    return kDefaultCodePage;
}

int CodePageFromEnvironment() {
    return CodePageForLocaleVariables(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                      std::getenv("LANG"));
}

}  // namespace kemo::tools
