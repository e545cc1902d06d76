// One whole Load on a company of a million products: connect, find, the posting with its
// number and prices in one durable commit, the user's record of the number, disconnect;
// against a bare SQLite transaction that inserts one row and updates one row with the same
// durability settings.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_company.h"
#include "bench_library.h"
#include "bench_report.h"
#include "platform/db/sqlite_connection.h"
#include "posting/adjustment_in.h"
#include "support/library.h"
#include "support/settings_io.h"

namespace {

namespace sdo = ovrin::sdo;

// Set in main before any benchmark runs, because the benchmark functions receive nothing but their
// state.
ovrin::bench::BenchCompany* g_company = nullptr;

void BM_WholeLoad(benchmark::State& state) {
    // Built outside the timed loop, so its slow sign-in is paid once per run; each iteration then
    // times connect, post and disconnect.
    ovrin::bench::BenchLibrary bench(*g_company);
    ovrin::Library& library = bench.library;
    for (auto _ : state) {
        bool posted = library.Connect().ok() &&
                      ovrin::PostAdjustmentIn(PostingContextOf(library.values, library.store),
                                              "PAP500000", 3, 2.5, 4.75);
        library.Disconnect();
        if (!posted) state.SkipWithError("the posting failed");
    }
}

void BM_BareInsertAndUpdate(benchmark::State& state) {
    // The same company file is opened read-write, with the durable WAL setting applied so the bare
    // transaction matches the posting's durability.
    auto db = ovrin::db::sqlite::Connection::Open(sdo::SetupFileOf(g_company->folder()).string(),
                                                  ovrin::db::sqlite::Connection::Mode::ReadWrite);
    (void)db->UseDurableWal(10000);
    for (auto _ : state) {
        // Each iteration begins, prepares both statements afresh, runs them and commits, touching
        // the same product, 500000, as the Load.
        auto transaction = ovrin::db::sqlite::Transaction::Begin(db.value());
        auto insert = db->Prepare(
            "INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, details, quantity,"
            " cost_price, posted_by, posted_at) VALUES (500000, 'PAP500000', 1, '2026-12-12',"
            " 'AI000001', 'x', 3, 2.5, 'MANAGER', '2026-12-12T00:00:00Z')");
        (void)insert->Run();
        auto update =
            db->Prepare("UPDATE stock SET qty_in_stock = qty_in_stock + 3 WHERE id = 500000");
        (void)update->Run();
        (void)transaction->Commit();
    }
}

// Only the aggregates of 25 repetitions are reported; the reporter looks them up by their
// "_median" names.
BENCHMARK(BM_WholeLoad)->Unit(benchmark::kMillisecond)->Repetitions(25)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareInsertAndUpdate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    ovrin::bench::BenchCompany company(1000000);
    g_company = &company;
    {
        auto db =
            ovrin::db::sqlite::Connection::Open(sdo::SetupFileOf(company.folder()).string(),
                                                ovrin::db::sqlite::Connection::Mode::ReadWrite);
        (void)db->Exec("UPDATE stock SET stock_code = 'PAP500000' WHERE id = 500000");
    }
    benchmark::Initialize(&argc, argv);
    // The benchmark names given here must match the aggregate names the library gives these runs
    // with 25 repetitions, or the reporter has nothing to compare.
    ovrin::bench::ComparingReporter reporter({
        {"one whole Load vs bare insert + update transaction", "BM_WholeLoad/repeats:25_median",
         "BM_BareInsertAndUpdate/repeats:25_median", 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
