#include "product_cache.h"

#include <algorithm>

#include "support/company_identity.h"

namespace ovrin {

std::string ProductCacheFile(const std::string& data_path, const std::string& cache_tag) {
    return CacheFolder(data_path) + "K17" + cache_tag + "Cac.dta";
}

std::string CacheFileText(const ProductCatalogue& catalogue) {
    std::string text(catalogue.Product(0));
    for (int i = 1; i <= catalogue.ProductCount(); ++i) {
        text += "\r\n";
        text += catalogue.Product(i);
    }
    return text;
}

bool CatalogueFromCacheText(std::string_view text, ProductCatalogue& catalogue) {
    std::size_t first_break = text.find("\r\n");
    if (first_break == std::string_view::npos) return false;  // empty, or the placeholder alone
    ProductCatalogue loaded;
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    loaded.Reserve(lines, text.size());
    std::size_t at = first_break + 2;
    for (;;) {
        std::size_t end = text.find("\r\n", at);
        loaded.Add(text.substr(at, end == std::string_view::npos ? text.npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 2;
    }
    loaded.Finish();
    catalogue = std::move(loaded);
    return true;
}

}  // namespace ovrin
