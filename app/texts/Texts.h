// SPDX-License-Identifier: MIT
#pragma once

// The program's catalog texts as Qt strings, from the one text catalog of the application.

#include <QString>

#include <string_view>

namespace kemo::app {

class TextCatalog;

// The catalog every window reads (the application's); tests may install their own.
const TextCatalog& Catalog();
void SetCatalog(const TextCatalog* catalog);

// LookupText of the application's catalog, as UTF-8 decoded text.
QString Text(std::string_view section, std::string_view key);

}  // namespace kemo::app
