// SPDX-License-Identifier: MIT
#pragma once

// The wire code page a user's POSIX locale implies, for when --codepage is not given.

#include <string_view>

namespace kemo::tools {

// A locale name such as "ko_KR.UTF-8" or "pl_PL@euro"; anything unknown gives 1252.
int CodePageForLocaleName(std::string_view localeName);

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides; null and empty
// values are skipped.
int CodePageForLocaleVariables(const char* lcAll, const char* lcMessages, const char* lang);

int CodePageFromEnvironment();

}  // namespace kemo::tools
