// SPDX-License-Identifier: MIT
#include "Texts.h"

#include "TextCatalog.h"

namespace kemo::app {
namespace {

// Keeps the catalog pointer behind Text(). The catalog is not owned, so it must outlive its use
// here; with null set, lookups go to an empty catalog and give "NotFoundText".
const TextCatalog* g_catalog = nullptr;

const TextCatalog& EmptyCatalog() {
    static const TextCatalog empty;
    return empty;
}

}  // namespace

const TextCatalog& Catalog() {
    return g_catalog != nullptr ? *g_catalog : EmptyCatalog();
}

void SetCatalog(const TextCatalog* catalog) {
    g_catalog = catalog;
}

QString Text(std::string_view section, std::string_view key) {
    return QString::fromStdString(Catalog().LookupText(section, key));
}

}  // namespace kemo::app
