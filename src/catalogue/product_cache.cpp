/*
 * Names a company's product cache file and fills a catalogue from that file's text through
 * AdoptCacheText.
 */
#include "product_cache.h"

#include "support/company_identity.h"

namespace ovrin {

std::string ProductCacheFile(const std::string& data_path, const std::string& cache_tag) {
    return CacheFolder(data_path) + "K17" + cache_tag + "Cac.dta";
}

bool CatalogueFromCacheText(std::string text, ProductCatalogue& catalogue) {
    return catalogue.AdoptCacheText(std::move(text));
}

}  // namespace ovrin
