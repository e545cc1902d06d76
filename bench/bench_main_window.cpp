// The main window on a company of a million products, offscreen: start-up to a ready window
// (from the company, against a bare SELECT of the two columns in the same run, and from the
// cache file), and a key typed into the search box that matches about half the products, to
// the pick list on screen.

#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/frm_main.h"
#include "bench_company.h"
#include "bench_library.h"
#include "bench_timing.h"
#include "catalogue/company_products_reader.h"
#include "catalogue/product_cache.h"
#include "platform/db/sqlite_connection.h"
#include "platform/ui/prompts.h"
#include "support/company_identity.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "support/text_file.h"

namespace {

using ovrin::bench::Clock;
using ovrin::bench::Median;
using ovrin::bench::Ms;

// Times the floor of a start-up read: the open of the company's setup file, read-only, is inside
// the timing, then every row's code and description is stepped through in id order. The text
// lengths are summed so each column is really fetched.
double BareSelect(const std::filesystem::path& folder) {
    auto started = Clock::now();
    auto db = ovrin::db::sqlite::Connection::Open(ovrin::sdo::SetupFileOf(folder).string(),
                                                  ovrin::db::sqlite::Connection::Mode::ReadOnly);
    auto select = db->Prepare("SELECT stock_code, description FROM stock ORDER BY id");
    std::size_t bytes = 0;
    while (select->Step().value())
        bytes += select->ColumnText(0).size() + select->ColumnText(1).size();
    // A sum of zero means no product text was read, so any ratio against this time would say
    // nothing; the run stops instead.
    if (bytes == 0) std::abort();
    return Ms(started);
}

}  // namespace

int main(int argc, char** argv) {
    // With stdout unbuffered, each result line appears as soon as it is printed, even if a later
    // abort ends the run.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Set before the QApplication is built, since Qt picks its platform then; offscreen lets the
    // window load and take keys with no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ovrin::bench::BenchCompany company(1000000);
    // Set only once the company exists, because its temporary root is not known before; code that
    // reads OVRIN_HOME then finds the bench's folder.
    setenv("OVRIN_HOME", company.root().c_str(), 1);

    ovrin::bench::BenchLibrary bench(company, "config/settings.db");
    ovrin::Library& library = bench.library;
    ovrin::ProgramValues& values = library.values;
    // The cached start-ups and the cache-file read further down both find the cache file by this
    // tag with the data path, so the tag is fixed once here.
    values.CacheTag = ovrin::CacheTag(values.Session.SageDataPath);
    values.Settings[ovrin::SettingItem::CacheSelectionField] = "None";
    values.Settings[ovrin::SettingItem::SearchDescriptions] = "Y";
    // A minimum of 3 makes the typed 'c' after "PA" the first key that reaches the search length.
    values.Settings[ovrin::SettingItem::MinSearchLength] = "3";
    ovrin::ui::ScreenPrompts screen;  // the benchmark asks nothing; a prompt would show

    // The settings are saved before the timing starts, so each window loads the cache switch it
    // was given; only construction and Load are timed. The window is returned with the time so a
    // caller can keep it open.
    auto start_up = [&](bool from_cache) {
        values.Settings[ovrin::SettingItem::CacheProductList] = from_cache ? "Y" : "N";
        (void)ovrin::SaveSettings(values.Settings, ovrin::SettingsPlaceOf(values), library.store);
        auto started = Clock::now();
        auto window = std::make_unique<ovrin::frmMain>(library, screen);
        window->Load();
        double ms = Ms(started);
        return std::make_pair(ms, std::move(window));
    };
    std::vector<double> company_times, cache_times, bare_times;
    // Each round runs company, bare SELECT and cache in turn, so the three kinds meet the machine
    // in a similar state; with three rounds the median is the middle time.
    for (int round = 0; round < 3; ++round) {
        company_times.push_back(start_up(false).first);
        bare_times.push_back(BareSelect(company.folder()));
        cache_times.push_back(start_up(true).first);
    }
    double from_company = Median(company_times), bare = Median(bare_times);
    {
        // Where a start-up from the company goes: the company read into the catalogue and the
        // window's own part (the rest); the cache file is written off the window's thread.
        std::vector<double> read_times, text_times, write_times;
        for (int round = 0; round < 3; ++round) {
            auto started = Clock::now();
            // Starts as an error so a failed connection reaches the abort below rather than timing
            // nothing.
            ovrin::Result<ovrin::ProductCatalogue> catalogue = ovrin::Error{"not connected"};
            {
                ovrin::CompanyConnection connection(library.Company());
                if (connection) catalogue = ovrin::LoadCatalogue(connection, "None", nullptr);
            }
            // Taken after the connection's scope has closed, so the read's time includes the
            // disconnect.
            read_times.push_back(Ms(started));
            if (!catalogue) std::abort();
            started = Clock::now();
            const std::string& text = ovrin::CacheFileText(catalogue.value());
            text_times.push_back(Ms(started));
            started = Clock::now();
            // Written to a separate file so the cache file the window uses is left as it is.
            if (!ovrin::WriteTextFile((company.root() / "cache-copy.dta").string(), text))
                std::abort();
            write_times.push_back(Ms(started));
        }
        double read = Median(read_times), text = Median(text_times), write = Median(write_times);
        // The window's own part is what remains of the company start-up median after the read and
        // text medians; since these come from different runs, it is only an estimate.
        std::printf(
            "start-up from the company, by stage: company read into the catalogue %.0f ms, cache "
            "text %.0f ms, the window's own %.0f ms; the cache file written %.0f ms, off the "
            "window's thread\n",
            read, text, from_company - read - text, write);
    }
    std::printf(
        "start-up to a ready window, 1000000 products: from the company %.0f ms vs bare "
        "SELECT %.0f ms, ratio %.2f (goal < 1000 ms and <= 3) %s; from the cache file "
        "%.0f ms (goal < 300 ms) %s\n",
        from_company, bare, from_company / bare,
        from_company < 1000 && from_company / bare <= 3 ? "met" : "NOT MET", Median(cache_times),
        Median(cache_times) < 300 ? "met" : "NOT MET");

    {
        // The catalogue's own part of the key: the search alone, on the same list.
        ovrin::ProductCatalogue catalogue;
        // The same cache file the cached start-ups read; if it is missing or does not parse, the
        // search has no list to run on.
        auto text = ovrin::ReadTextFile(
            ovrin::ProductCacheFile(values.Session.SageDataPath, values.CacheTag));
        if (!text || !ovrin::CatalogueFromCacheText(std::move(text).value(), catalogue))
            std::abort();
        std::vector<double> search_times;
        std::size_t found = 0;
        for (int round = 0; round < 15; ++round) {
            auto started = Clock::now();
            found = catalogue.Search("PAC", ovrin::ProductCatalogue::SearchMode::Anywhere).size();
            search_times.push_back(Ms(started));
        }
        std::printf("the search alone: %zu matches, median %.2f ms\n", found, Median(search_times));
    }

    // A window started from the cache is kept alive for the typing test; its start-up time is not
    // used.
    auto [ignored, window] = start_up(true);
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
    // Found by object name, so these names must match the window's widgets.
    auto* txtProd = window->findChild<QLineEdit*>(QStringLiteral("txtProd"));
    auto* lstProd = window->findChild<QListView*>(QStringLiteral("lstProd"));
    txtProd->setFocus();
    std::vector<double> times;
    std::size_t rows = 0;
    for (int round = 0; round < 15; ++round) {
        // Each round starts from "PA" with its events handled before the timer starts, so only the
        // third key is measured; end(false) puts the cursor at the end without selecting, so 'c'
        // appends to make "PAC".
        txtProd->setText(QStringLiteral("PA"));
        QApplication::processEvents();
        txtProd->end(false);
        auto started = Clock::now();
        // The click is delivered within the call, and visibility is read straight after, so the
        // time covers what the window does inside that key event.
        QTest::keyClick(txtProd, 'c');
        bool shown = lstProd->isVisible();
        times.push_back(Ms(started));
        if (!shown) std::fprintf(stderr, "the list did not show\n");
        rows = static_cast<std::size_t>(lstProd->model()->rowCount());
        txtProd->clear();
    }
    // Once the 15 times are sorted, index 7 is the median and the last one is the worst.
    std::sort(times.begin(), times.end());
    std::printf(
        "key typed to pick list shown, \"PAC\" matching %zu of 1000000 products: median "
        "%.2f ms, worst %.2f ms (goal < 16 ms median) %s\n",
        rows, times[times.size() / 2], times.back(),
        times[times.size() / 2] < 16 ? "met" : "NOT MET");
    return 0;
}
