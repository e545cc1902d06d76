#pragma once

#include <string>
#include <string_view>

#include "product_catalogue.h"

namespace ovrin {

// The cache file's name for a company: CacheFolder + "K17" + CacheTag + "Cac.dta".
std::string ProductCacheFile(const std::string& data_path, const std::string& cache_tag);

// Every ProductTable element, 0 to N, joined with CR LF (none after the last).
std::string CacheFileText(const ProductCatalogue& catalogue);

// Fills the catalogue from a cache file's text: line 1 is the placeholder whatever it holds,
// every later line a product as it stands. false, leaving the catalogue untouched, when the text
// gives no product (an empty file, or the placeholder alone).
bool CatalogueFromCacheText(std::string_view text, ProductCatalogue& catalogue);

}  // namespace ovrin
