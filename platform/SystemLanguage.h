// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace platform {

// The Windows language id (1042 Korean, 2052 Chinese (PRC), 16394 Spanish (Bolivia), ...) of
// the user's POSIX locale: LC_ALL, else LC_MESSAGES, else LANG. "C", "POSIX" and an unset
// locale count as English (United States), 1033.
int SystemDefaultLangId();

// The same for one locale name such as "ko_KR.UTF-8" or "es_BO@euro".
int LanguageIdForLocale(std::string_view locale);

}  // namespace platform
