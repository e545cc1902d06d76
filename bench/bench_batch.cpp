// The batch poster: an adjustments file of 10,000 lines posted to a company of 100,000 products,
// against the same count of bare SQLite transactions that each insert one row and update one
// row with the same durability settings. A batch posts its lines in groups, each group one
// company transaction and one journal write; the two durable writes a line would otherwise
// cost on its own (a settings-store number and a journal save) are measured alone too, to show
// what the groups save.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "bench_company.h"
#include "bench_library.h"
#include "bench_report.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "posting/adjustment_batch.h"
#include "posting/batch_journal.h"
#include "support/library.h"

namespace {

namespace sdo = ovrin::sdo;

// The size of the generated company; the bare benchmark's ids run from 1 to this value, and main
// draws the file's codes from all of its products.
constexpr int kProducts = 100000;
// The number of lines written to the adjustments file and the number of transactions every
// benchmark repeats; BM_BatchPosting counts a run as good only when exactly this many lines were
// posted.
constexpr int kLines = 10000;

// Points at the company held on main's stack and is set before any benchmark runs, so the
// benchmarks may use it for the whole run; it is null until then.
ovrin::bench::BenchCompany* g_company = nullptr;
// The adjustments file main writes once; BM_BatchPosting posts it, and the batch journal's path is
// derived from it.
std::filesystem::path g_file;

void BM_BatchPosting(benchmark::State& state) {
    // The library is built once, outside the timed loop, so its setup is not part of any timing.
    ovrin::bench::BenchLibrary bench(*g_company);
    ovrin::Library& library = bench.library;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts without the journal the previous one wrote; the removal is done
        // with timing paused, and std::filesystem::remove only returns false when there is no such
        // file.
        std::filesystem::remove(ovrin::BatchJournal::PathFor(g_file));
        state.ResumeTiming();
        ovrin::Result<ovrin::BatchSummary> summary = ovrin::RunAdjustmentBatch(
            library.Company(), library.installation, library.store, g_file, {}, {});
        // A failed Result or a posted count other than kLines skips the benchmark with an error;
        // when the Result holds a value the message is generic, otherwise it is the Result's own
        // error text.
        if (!summary || summary->posted != static_cast<std::size_t>(kLines)) {
            state.SkipWithError(summary ? "a line was refused" : summary.error().c_str());
        }
    }
    // kIsRate divides the counter by the elapsed time, so with Iterations(1) a run posting 10,000
    // lines in 2 s reports 5,000 lines/s.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_BareInsertAndUpdate(benchmark::State& state) {
    auto db = ovrin::db::sqlite::Connection::Open(sdo::SetupFileOf(g_company->folder()).string(),
                                                  ovrin::db::sqlite::Connection::Mode::ReadWrite);
    (void)db->UseDurableWal(10000);
    // Only the stock id is bound; every other column is a literal, so each run of the statement
    // differs only in ?1.
    auto insert = db->Prepare(
        "INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, details, quantity,"
        " cost_price, posted_by, posted_at) VALUES (?1, 'BARE', 1, '2026-12-12', 'BARE',"
        " 'x', 3, 2.5, 'MANAGER', '2026-12-12T00:00:00Z')");
    // Adds the same quantity of 3 that the inserted row carries.
    auto update = db->Prepare("UPDATE stock SET qty_in_stock = qty_in_stock + 3 WHERE id = ?1");
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            // Each line gets its own transaction, committed after both statements, so every line
            // pays its own commit.
            auto transaction = ovrin::db::sqlite::Transaction::Begin(db.value());
            // Steps through the products in a scattered order: i = 1 gives 7920, i = 13 gives
            // 102947 % 100000 + 1 = 2948; the result always lies in 1..kProducts, and the largest
            // product, 9999 × 7919 = 79,182,081, fits in an int.
            std::int64_t id = 1 + (i * 7919) % kProducts;
            (void)insert->Bind(1, id).Run();
            (void)update->Bind(1, id).Run();
            (void)transaction->Commit();
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// One of each posting's durable writes, kLines times.
void BM_StoreNumberAlone(benchmark::State& state) {
    // A store file of its own under the run's root folder, so these kLines numbers never touch the
    // company's store.
    auto store = ovrin::registry::SettingsStore::Open(g_company->root() / "alone.db");
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            (void)store->Update(
                "Ovrin AI", "Alone", "LastAdjustmentRef",
                [](const std::optional<std::string>& stored) {
                    // An absent value reads as "0", so the first call stores "1" and "41" becomes
                    // "42"; text that is not a number also reads as 0 through atoi.
                    return std::to_string(std::atoi(stored.value_or("0").c_str()) + 1);
                });
        }
    }
}

void BM_JournalSaveAlone(benchmark::State& state) {
    // Kept beside the company rather than beside g_file, so the journal BM_BatchPosting removes
    // and writes is left alone.
    std::filesystem::path journal = g_company->root() / "alone.csv.posted";
    // A fixed journal-shaped text, so every one of the kLines saves writes the same bytes and only
    // the cost of the write varies.
    std::string text =
        "torvadin-batch journal 2\ncompany 0123456789abcdef0123456789abcdef /tmp/Accdata\n"
        "posted 2 4711 1 0123456789abcdef\npending 4713 0123456789abcdef-0123456789abcdef"
        " 0123456789abcdef\nend\n";
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i)
            (void)ovrin::WriteWholeFile(journal, text);
    }
}

// UseRealTime measures wall time, which includes waiting on durable writes; with Iterations(1) and
// Repetitions(3), each repetition is one full pass, and only the aggregates are reported, under
// names such as the real_time_median one main's reporter pairs.
BENCHMARK(BM_BatchPosting)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// Registered like BM_BatchPosting so that its median carries the same name suffix the reporter
// pairs with it.
BENCHMARK(BM_BareInsertAndUpdate)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// A single run each, without repetitions, so neither produces the median names the reporter
// compares; their times are only printed.
BENCHMARK(BM_StoreNumberAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JournalSaveAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Must outlive RunSpecifiedBenchmarks, since g_company points at it; its destructor removes
    // the temporary folder when main returns.
    ovrin::bench::BenchCompany company(kProducts);
    g_company = &company;
    // Lines spread over the whole product file, each with its own figures.
    std::vector<std::string> codes;
    {
        // A read-only connection scoped to this block, so it is closed before the benchmarks open
        // their own.
        auto db =
            ovrin::db::sqlite::Connection::Open(sdo::SetupFileOf(company.folder()).string(),
                                                ovrin::db::sqlite::Connection::Mode::ReadOnly);
        auto all = db->Prepare("SELECT stock_code FROM stock ORDER BY id");
        // Step yields true while there is a row, so the loop collects every product's code in id
        // order.
        while (all->Step().value())
            codes.emplace_back(all->ColumnText(0));
    }
    // The fixed seed makes every run write the same file.
    std::mt19937 random(7);
    std::string csv = "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n";
    for (int i = 0; i < kLines; ++i) {
        // Each line is a random product's code, a quantity of 1..50, a total cost of 0..99999 with
        // cents of 10..99, and a sale price of 1..500 ending in .99, for example
        // "CODE,12,4567.23,88.99".
        csv += codes[random() % codes.size()] + "," + std::to_string(1 + random() % 50) + "," +
               std::to_string(random() % 100000) + "." + std::to_string(10 + random() % 90) + "," +
               std::to_string(1 + random() % 500) + ".99\n";
    }
    g_file = company.root() / "delivery.csv";
    // Without the file none of the benchmarks can run, so the run stops here.
    if (!ovrin::WriteWholeFile(g_file, csv)) std::abort();

    benchmark::Initialize(&argc, argv);
    // Each entry names a label and two aggregate names that must match the ones Google Benchmark
    // gives the registrations above, plus a figure of 3.0.
    ovrin::bench::ComparingReporter reporter({
        {"10,000 batch lines vs 10,000 bare insert + update transactions",
         "BM_BatchPosting/iterations:1/repeats:3/real_time_median",
         "BM_BareInsertAndUpdate/iterations:1/repeats:3/real_time_median", 3.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
