// The main window's product list: loading it from the company or the cache file, and the price
// look-up when a product is picked.

#include <QApplication>
#include <QCoreApplication>
#include <QProgressBar>

#include "app/core/status_texts.h"
#include "catalogue/company_products_reader.h"
#include "catalogue/product_cache.h"
#include "entry_row_panel.h"
#include "frm_main.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/status_panels.h"
#include "posting/price_lookup.h"
#include "product_search.h"
#include "program_info.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "support/text_file.h"

namespace ovrin {

std::string frmMain::CachePath() const {
    return ProductCacheFile(library_.values.Session.SageDataPath, library_.values.CacheTag);
}

frmMain::ProductLoad::ProductLoad(frmMain& window, const char* status_text, int progress_maximum)
    : window_(window) {
    busy_.emplace(window_, true);
    window_.search_->Reset();  // a new list: the old indices mean nothing
    window_.StatusBar->SetText(2, QString::fromUtf8(status_text));
    window_.product_count_ = 0;
    window_.ProgressBar->setValue(0);
    window_.ProgressBar->setMaximum(progress_maximum);
    // Paints the status and the wait cursor before the read holds the event loop.
    QCoreApplication::processEvents();
}

frmMain::ProductLoad::~ProductLoad() {
    window_.ProgressBar->setValue(0);
    window_.StatusBar->SetText(2, ui::ToQt(ProductCountMessage(window_.product_count_)));
    busy_.reset();  // the search box takes the focus only once it is enabled again
    window_.search_->FocusSearch();
}

void frmMain::LoadProductsFromSage() {
    ProgramValues& values = library_.values;
    WaitForCacheWrite();
    ProductLoad load(*this, "Loading Products", 100);
    if (CompanyConnection connection(library_.Company()); connection) {
        ShowConnectionStatus(false);
        // The bar shows every record; it is only repainted when it would move a pixel.
        long shown = -1;
        Result<ProductCatalogue> loaded = LoadCatalogue(
            connection, values.Settings[SettingItem::CacheSelectionField], [&](long i, long count) {
                if (i == 1) ProgressBar->setMaximum(static_cast<int>(count));
                long step = std::max(1L, count / 500);
                if (i == count || i - shown >= step) {
                    ProgressBar->setValue(static_cast<int>(i));
                    shown = i;
                }
            });
        if (loaded) {
            products_ = std::move(loaded.value());
            product_count_ = products_.ProductCount();
            // Only the count is written: the other items stay as the store holds them.
            values.Settings[SettingItem::RecordsCached] = std::to_string(product_count_);
            Status saved = SaveSettingItem(values.Settings, SettingsPlaceOf(values), library_.store,
                                           SettingItem::RecordsCached);
            if (!saved)
                library_.prompts.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
            // After the store's own write: its flush to disk would otherwise wait for the file's.
            WriteCacheInBackground();
        } else {
            // The previous list stays whole; nothing half-read replaces it.
            product_count_ = products_.ProductCount();
            library_.prompts.Message("The products could not be loaded: " + loaded.error(),
                                     kProgramTitle, MessageIcon::Exclamation);
        }
    } else {
        // No connection: an empty list, so the tables and the count shown agree.
        products_.Reset();
        products_.Finish();
    }
    ShowConnectionStatus(false);
}

void frmMain::WaitForCacheWrite() {
    if (cache_writer_.joinable()) cache_writer_.join();
}

void frmMain::WriteCacheInBackground() {
    WaitForCacheWrite();
    // The list's own text, not a copy (a copy of a million products costs as much as the
    // write): the list is only changed by the loads, which wait for the write first.
    cache_writer_ = std::thread([this, path = CachePath(), &text = CacheFileText(products_)] {
        Status cached = WriteTextFile(path, text, 0600);  // the user's own
        if (cached) return;
        // Told on the window's thread; dropped if the window has gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, why = cached.error()] {
                library_.prompts.Message("The product cache file could not be written: " + why,
                                         kProgramTitle, MessageIcon::Exclamation);
            },
            Qt::QueuedConnection);
    });
}

bool frmMain::LoadProductsFromCache() {
    WaitForCacheWrite();
    ProductLoad load(*this, "Loading Products from Cache", 2);
    Result<std::string> text = ReadTextFile(CachePath());
    ProgressBar->setValue(1);
    repaint();
    // Shows the bar's step before the list is built, which holds the event loop.
    QCoreApplication::processEvents();
    bool result = text && CatalogueFromCacheText(std::move(text).value(), products_);
    if (result) product_count_ = products_.ProductCount();
    return result;
}

// The pick: the product's prices from the company fill the entry row.
void frmMain::ProductPicked(int product) {
    ProductPrices prices;
    std::optional<std::string_view> known = products_.StockCode(product);
    ListedProduct listed{std::string(known.value_or("")), std::string(products_.Product(product))};
    // A product the company does not hold leaves the prices empty, and the posting says so; a
    // company that could not be asked is said now, in place of whatever the status still showed.
    Result<bool> looked_up = LookUpProductPrices(library_.Company(), listed, prices,
                                                 [this] { ShowConnectionStatus(false); });
    if (looked_up) {
        ClearMessage();
    } else {
        ShowForAWhile(ui::ToQt(looked_up.error()));
    }
    picked_stock_code_ = prices.StockCode.empty() ? listed.stock_code : prices.StockCode;
    default_sale_price_ = prices.DefaultSalePrice;
    default_unit_cost_ = prices.DefaultUnitCost;
    entry_->SetProduct(true, default_unit_cost_, default_sale_price_);
}

}  // namespace ovrin
