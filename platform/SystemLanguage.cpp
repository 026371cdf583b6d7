// SPDX-License-Identifier: MIT
#include "SystemLanguage.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

// Turns the process's POSIX locale setting into a Windows language id through a constant table.
// SystemDefaultLangId picks the first environment variable with text in it and hands that to
// LanguageIdForLocale, which strips the suffixes and searches the table twice, first for the whole
// name and then for the language alone. Nothing is cached, so a changed environment shows in the
// next call.
struct LocaleId {
    const char* locale;  // language_COUNTRY, or the language alone for its default
    int id;
};

// Country-specific ids first; a language without a listed country takes its default.
constexpr LocaleId kLocales[] = {
    {"ko_KR", 0x0412}, {"ko", 0x0412},    {"ja_JP", 0x0411}, {"ja", 0x0411},    {"zh_TW", 0x0404},
    {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"zh", 0x0804},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A}, {"es_PA", 0x180A},
    {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A}, {"es_AR", 0x2C0A},
    {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A},
    {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A}, {"es_US", 0x540A},
    {"es", 0x0C0A},    {"ru_RU", 0x0419}, {"ru", 0x0419},    {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"pt", 0x0816},    {"tr_TR", 0x041F}, {"tr", 0x041F},    {"uk_UA", 0x0422}, {"uk", 0x0422},
    {"pl_PL", 0x0415}, {"pl", 0x0415},    {"sk_SK", 0x041B}, {"sk", 0x041B},    {"hu_HU", 0x040E},
    {"hu", 0x040E},    {"cs_CZ", 0x0405}, {"cs", 0x0405},    {"de_DE", 0x0407}, {"de_AT", 0x0C07},
    {"de_CH", 0x0807}, {"de", 0x0407},    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09},
    {"en_CA", 0x1009}, {"en", 0x0409},    {"fr_FR", 0x040C}, {"fr_CA", 0x0C0C}, {"fr_BE", 0x080C},
    {"fr", 0x040C},    {"it_IT", 0x0410}, {"it", 0x0410},    {"nl_NL", 0x0413}, {"nl", 0x0413},
    {"sv_SE", 0x041D}, {"sv", 0x041D},    {"fi_FI", 0x040B}, {"fi", 0x040B},    {"da_DK", 0x0406},
    {"da", 0x0406},    {"nb_NO", 0x0414}, {"nb", 0x0414},    {"el_GR", 0x0408}, {"el", 0x0408},
    {"bg_BG", 0x0402}, {"bg", 0x0402},    {"ro_RO", 0x0418}, {"ro", 0x0418},    {"sl_SI", 0x0424},
    {"sl", 0x0424},    {"be_BY", 0x0423}, {"be", 0x0423},    {"vi_VN", 0x042A}, {"vi", 0x042A},
    {"th_TH", 0x041E}, {"th", 0x041E},    {"he_IL", 0x040D}, {"he", 0x040D},    {"ar_SA", 0x0401},
    {"ar", 0x0401},
};

constexpr int kEnglishUnitedStates = 0x0409;

}  // namespace

int LanguageIdForLocale(std::string_view locale) {
    // Drop the code set and the modifier: "es_BO.UTF-8@euro" -> "es_BO".
    const auto cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) {
        locale = locale.substr(0, cut);
    }
    // Tested after the cut, so "C.UTF-8" arrives here as "C" and a bare "@euro" as an empty name.
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return kEnglishUnitedStates;
    }
    // Whole names are compared, with case, so the "es" row cannot catch "es_BO" in this pass.
    for (const LocaleId& entry : kLocales) {
        if (locale == entry.locale) {
            return entry.id;
        }
    }
    // Without '_' the find gives npos and the whole name is kept. "de_LU" has no row of its own,
    // so it becomes "de" and yields 0x0407.
    const std::string_view language = locale.substr(0, locale.find('_'));
    for (const LocaleId& entry : kLocales) {
        if (language == entry.locale) {
            return entry.id;
        }
    }
    // A language we know nothing of still has an id; the catalog treats it as unlisted.
    return 0x0400 | 0x7F;
}

int SystemDefaultLangId() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to empty text counts as unset and the next one is tried. The first with
        // text decides alone: LC_ALL=C gives English even when LANG is ko_KR.UTF-8.
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return LanguageIdForLocale(value);
        }
    }
    return kEnglishUnitedStates;
}

}  // namespace platform
