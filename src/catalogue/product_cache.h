#pragma once

#include <string>
#include <string_view>

#include "product_catalogue.h"

namespace ovrin {

// The cache file's name for a company: CacheFolder + "K17" + CacheTag + "Cac.dta".
std::string ProductCacheFile(const std::string& data_path, const std::string& cache_tag);

// Every ProductTable element, 0 to N, joined with CR LF (none after the last).
inline const std::string& CacheFileText(const ProductCatalogue& catalogue) {
    return catalogue.CacheText();
}

// Fills the catalogue from a cache file's text: line 1 is the placeholder whatever it holds,
// every later line a product as it stands. false, leaving the catalogue untouched, when the text
// gives no product (an empty file, or the placeholder alone).
bool CatalogueFromCacheText(std::string text, ProductCatalogue& catalogue);

}  // namespace ovrin
