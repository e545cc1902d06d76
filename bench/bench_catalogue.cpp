// The product catalogue on a million generated products: loading from the company, loading from
// the cache file, one keystroke's filter, and the memory the tables take.

#include <benchmark/benchmark.h>
#include <string.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_company.h"
#include "bench_report.h"
#include "catalogue/company_products_reader.h"
#include "catalogue/product_cache.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/workspace.h"
#include "support/text_file.h"

namespace {

namespace sdo = ovrin::sdo;
// A million products: the company, the cache file and the search data are all built at this size.
constexpr std::size_t kProducts = 1000000;

std::filesystem::path g_company;
std::string g_cache_file;
// Loaded once in main, outside the timings; the two filter benchmarks and NearestToOnePercent all
// read it.
ovrin::ProductCatalogue g_catalogue;
// Each entry is followed by a newline, and the search texts hold only letters, digits and blanks,
// so a memmem hit can never span two products.
std::string g_upper;  // the products' upper-case texts, for the memmem reference
// Set in main by NearestToOnePercent before any benchmark runs.
std::string g_description_text;
std::string g_code_text;

// The workspace signs in once before the loop, so every timed iteration is connect, read, cache
// write and disconnect, without the first slow sign-in.
void BM_LoadFromCompanyWithCacheWrite(benchmark::State& state) {
    sdo::SdoEngine engine;
    sdo::Workspace& workspace = engine.Workspaces().Add("MainSpace");
    if (!workspace.Connect(g_company.string(), "MANAGER", ""))
        std::abort();  // the one slow sign-in of a run
    workspace.Disconnect();
    for (auto _ : state) {
        if (!workspace.Connect(g_company.string(), "MANAGER", "")) std::abort();
        auto records = workspace.CreateObjectAs<sdo::StockRecord>("StockRecord").value();
        // A no-op progress callback, so reporting costs nothing in the timing.
        auto catalogue = ovrin::ReadCatalogue(*records, "None", [](long, long) {});
        (void)ovrin::WriteTextFile(g_cache_file, ovrin::CacheFileText(catalogue.value()));
        // The record object is released before the workspace disconnects.
        records.reset();
        workspace.Disconnect();
        benchmark::DoNotOptimize(catalogue->ProductCount());
    }
}

// The reference for the company load: the same two columns read straight from SQLite, with the
// connection opened inside the loop as the load's connect is.
void BM_BareSelectOfTwoColumns(benchmark::State& state) {
    for (auto _ : state) {
        auto db = ovrin::db::sqlite::Connection::Open(
            sdo::SetupFileOf(g_company).string(), ovrin::db::sqlite::Connection::Mode::ReadOnly);
        auto rows = db->Prepare("SELECT stock_code, description FROM stock ORDER BY id");
        std::size_t bytes = 0;
        while (rows->Step().value()) {
            // Each value is copied into an owned string, so the reference also pays for holding
            // the text.
            std::string code(rows->ColumnText(0));
            std::string description(rows->ColumnText(1));
            bytes += code.size() + description.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_CacheLoad(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh catalogue each iteration, so no load starts from tables that are already filled.
        ovrin::ProductCatalogue catalogue;
        bool loaded =
            ovrin::CatalogueFromCacheText(ovrin::ReadTextFile(g_cache_file).value(), catalogue);
        benchmark::DoNotOptimize(loaded);
    }
}

// The reference for the cache load: the file read whole and cut at every CR LF into views, without
// copying the text.
void BM_ReadAndSplitAtCrLf(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = ovrin::ReadTextFile(g_cache_file).value();
        std::vector<std::string_view> lines;
        std::string_view rest(text);
        for (;;) {
            // When no CR LF is left, find returns npos, so the rest is pushed whole before the
            // loop breaks: "a\r\nb" gives "a" and "b", and a trailing CR LF gives a final empty
            // piece.
            std::size_t end = rest.find("\r\n");
            lines.push_back(rest.substr(0, end));
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 2);
        }
        benchmark::DoNotOptimize(lines.data());
    }
}

void BM_FilterDescriptions(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(g_catalogue.Matches(g_description_text).size());
}

void BM_FilterCodes(benchmark::State& state) {
    // The caret prefix is the form main's report labels as a code-start search.
    std::string filter = "^" + g_code_text;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_catalogue.Matches(filter).size());
}

// The reference for one keystroke: a plain memmem scan over every product's upper-case text,
// counting each occurrence.
void BM_MemmemPass(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t hits = 0;
        const char* at = g_upper.data();
        const char* end = g_upper.data() + g_upper.size();
        while (const void* hit = memmem(at, static_cast<std::size_t>(end - at),
                                        g_description_text.data(), g_description_text.size())) {
            ++hits;
            // Resuming one byte after each hit counts overlapping matches too, so "AAA" found in
            // "AAAA" counts twice.
            at = static_cast<const char*>(hit) + 1;
        }
        benchmark::DoNotOptimize(hits);
    }
}

// Without UseRealTime the aggregate names carry no real_time part, which is the form main's
// reporter expects.
BENCHMARK(BM_LoadFromCompanyWithCacheWrite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSelectOfTwoColumns)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CacheLoad)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAndSplitAtCrLf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// No fixed iteration count, so the library picks how many filters make up each of the 15
// repetitions.
BENCHMARK(BM_FilterDescriptions)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterCodes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MemmemPass)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The three-character text (letters, digits and blanks) whose matches come nearest to 1% of
// the products, judged on a sample; for code search only the codes' first three characters.
std::string NearestToOnePercent(bool codes) {
    // Maps each three-character text to the number of sampled products whose text contains it.
    std::map<std::string, int> products_with;
    // Products 1 to 20000 are sampled, by their 1-based indexes, which needs a catalogue of at
    // least that many.
    const int sample = 20000;
    for (int i = 1; i <= sample; ++i) {
        std::string upper = ovrin::SearchUpperCase(g_catalogue.Product(i));
        // A set, so a text repeated within one product counts that product only once.
        std::set<std::string> grams;
        // For codes only position 0 is tried; otherwise every start up to size − 3 is. A text
        // shorter than 3 gives 0, and the loop's own size check then yields nothing.
        std::size_t last = codes ? 0 : (upper.size() < 3 ? 0 : upper.size() - 3);
        for (std::size_t at = 0; at <= last && at + 3 <= upper.size(); ++at) {
            std::string gram = upper.substr(at, 3);
            // Only texts made up entirely of upper-case letters, digits and blanks are counted.
            if (gram.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ") ==
                std::string::npos) {
                grams.insert(gram);
            }
        }
        for (const std::string& gram : grams)
            ++products_with[gram];
    }
    std::string best;
    double best_gap = 1e9;
    for (const auto& [gram, count] : products_with) {
        // A text found in 200 of the 20000 sampled products gives 0.01 exactly, a gap of 0.
        double gap = std::fabs(static_cast<double>(count) / sample - 0.01);
        // The strict comparison keeps the first text in the map's sorted order when gaps tie.
        if (gap < best_gap) {
            best_gap = gap;
            best = gram;
        }
    }
    // Reports the chosen text's real share over the whole catalogue, not just the sample.
    std::printf(
        "search text '%s' matches %.2f%% of products (%s)\n", best.c_str(),
        100.0 * g_catalogue.Matches(codes ? "^" + best : best).size() / g_catalogue.ProductCount(),
        codes ? "code start" : "anywhere");
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    ovrin::bench::BenchCompany company(kProducts);
    g_company = company.folder();
    g_cache_file = (company.root() / "K17benchCac.dta").string();

    // Load once, outside the timings, for the memory figures and the search benchmarks.
    {
        sdo::SdoEngine engine;
        sdo::Workspace& workspace = engine.Workspaces().Add("MainSpace");
        if (!workspace.Connect(g_company.string(), "MANAGER", "")) std::abort();
        auto records = workspace.CreateObjectAs<sdo::StockRecord>("StockRecord").value();
        // An empty callback: this load is outside every timing.
        g_catalogue = ovrin::ReadCatalogue(*records, "None", {}).value();
        (void)ovrin::WriteTextFile(g_cache_file, ovrin::CacheFileText(g_catalogue));
    }
    // ru_maxrss holds the process's peak resident size so far, in kilobytes on Linux, so the
    // growth shows only how far the cache load raised the peak above what the earlier load had
    // reached, and is 0 if it stayed below.
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    {
        ovrin::ProductCatalogue from_cache;
        ovrin::CatalogueFromCacheText(ovrin::ReadTextFile(g_cache_file).value(), from_cache);
        double file_bytes = static_cast<double>(std::filesystem::file_size(g_cache_file));
        // For example, a file of 50 bytes per product and tables of 120 bytes per product give a
        // ratio of 2.40, which is met.
        double table_bytes = static_cast<double>(from_cache.MemoryBytes());
        std::printf(
            "cache file %.1f bytes/product; loaded tables %.1f bytes/product; ratio %.2f "
            "(goal <= 3.00) %s\n",
            file_bytes / kProducts, table_bytes / kProducts, table_bytes / file_bytes,
            table_bytes / file_bytes <= 3 ? "met" : "NOT MET");
    }
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    std::printf("peak resident set %.1f MB (grew %.1f MB during the cache load)\n",
                after.ru_maxrss / 1024.0, (after.ru_maxrss - before.ru_maxrss) / 1024.0);

    // Catalogue indexes are 1-based, running up to ProductCount inclusive.
    for (int i = 1; i <= g_catalogue.ProductCount(); ++i) {
        g_upper += g_catalogue.SearchEntry(i);
        g_upper += '\n';
    }
    g_description_text = NearestToOnePercent(false);
    g_code_text = NearestToOnePercent(true);

    benchmark::Initialize(&argc, argv);
    // The names follow the registrations: the repetition-only benchmarks have no iterations part,
    // and each pair is given a figure of its own.
    ovrin::bench::ComparingReporter reporter({
        {"load 1M from the company incl. cache write vs bare SELECT",
         "BM_LoadFromCompanyWithCacheWrite/iterations:2/repeats:3_median",
         "BM_BareSelectOfTwoColumns/iterations:2/repeats:3_median", 3.0},
        {"cache load vs read + split at CR LF", "BM_CacheLoad/iterations:3/repeats:3_median",
         "BM_ReadAndSplitAtCrLf/iterations:3/repeats:3_median", 2.0},
        {"keystroke filter, anywhere vs memmem pass", "BM_FilterDescriptions/repeats:15_median",
         "BM_MemmemPass/repeats:15_median", 0.5},
        {"keystroke filter, code start vs memmem pass", "BM_FilterCodes/repeats:15_median",
         "BM_MemmemPass/repeats:15_median", 0.5},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
