// The company engine against bare SQLite on a company of a million products.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_company.h"
#include "bench_enumeration.h"
#include "bench_report.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/workspace.h"

namespace {

namespace sdo = ovrin::sdo;

// Set once in main before any benchmark runs, so every benchmark opens the same generated company
// folder.
std::filesystem::path g_company;
constexpr std::size_t kProducts = 1000000;

// Times the engine's walk over every stock record. The sign-in before the loop happens once, so
// its cost stays out of the timed iterations. The byte total goes to DoNotOptimize so the walk
// cannot be dropped.
void BM_EngineEnumeration(benchmark::State& state) {
    sdo::SdoEngine engine;
    sdo::Workspace& workspace = engine.Workspaces().Add("MainSpace");
    if (!workspace.Connect(g_company.string(), "MANAGER", ""))
        std::abort();  // the one slow sign-in of a run
    workspace.Disconnect();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes += ovrin::bench::EnumerateStock(workspace, g_company.string());
    }
    benchmark::DoNotOptimize(bytes);
}

// This is the reference. Each iteration opens the setup file read-only and steps through both
// columns in id order. It copies them into strings, so both sides pay for owning the text, and the
// open is counted in every iteration.
void BM_BareSqliteSelect(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto db = ovrin::db::sqlite::Connection::Open(
            sdo::SetupFileOf(g_company).string(), ovrin::db::sqlite::Connection::Mode::ReadOnly);
        auto rows = db->Prepare("SELECT stock_code, description FROM stock ORDER BY id");
        while (rows->Step().value()) {
            std::string code(rows->ColumnText(0));
            std::string description(rows->ColumnText(1));
            bytes += code.size() + description.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}

// Each iteration pays for a full connect, one lookup by code and a disconnect. Find counts 1 when
// the code is found and 0 when it is not found or the call fails.
void BM_ConnectFindDisconnect(benchmark::State& state) {
    sdo::SdoEngine engine;
    sdo::Workspace& workspace = engine.Workspaces().Add("MainSpace");
    if (!workspace.Connect(g_company.string(), "MANAGER", ""))
        std::abort();  // the one slow sign-in of a run
    workspace.Disconnect();
    std::size_t found = 0;
    for (auto _ : state) {
        if (!workspace.Connect(g_company.string(), "MANAGER", "")) std::abort();
        auto record = workspace.CreateObjectAs<sdo::StockRecord>("StockRecord").value();
        (void)record->Set(sdo::field::kStockCode, "PAP500000");
        found += record->Find(false).value_or(false);
        // Released before Disconnect, so each iteration ends with no record open on the workspace.
        record.reset();
        workspace.Disconnect();
    }
    benchmark::DoNotOptimize(found);
}

// Three repetitions of three iterations each. With aggregates only, the reporter sees names such
// as ..._median, which main compares.
BENCHMARK(BM_EngineEnumeration)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSqliteSelect)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// No iteration count is set, so the library chooses one per repetition. The fifteen repetitions
// give the median printed at the end of main.
BENCHMARK(BM_ConnectFindDisconnect)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    ovrin::bench::BenchCompany company(kProducts);
    // The folder must be known before Initialize, because the benchmarks read it through the
    // global.
    g_company = company.folder();
    // Find looks up one code by name; make sure that code exists whatever the generator chose.
    {
        // The connection is scoped so that it is released before any benchmark opens the file.
        auto db = ovrin::db::sqlite::Connection::Open(
            sdo::SetupFileOf(g_company).string(), ovrin::db::sqlite::Connection::Mode::ReadWrite);
        (void)db->Exec("UPDATE stock SET stock_code = 'PAP500000' WHERE id = 500000");
    }
    benchmark::Initialize(&argc, argv);
    // Names must match the library's generated names exactly, arguments and repeat counts
    // included. An unmatched name prints "(not measured in this run)". With a goal of 2.0, engine
    // 900 ms against bare 500 ms gives 1.80, which is met.
    ovrin::bench::ComparingReporter reporter({
        {"enumerate 1M stock records (engine vs bare SELECT)",
         "BM_EngineEnumeration/iterations:3/repeats:3_median",
         "BM_BareSqliteSelect/iterations:3/repeats:3_median", 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Milliseconds gives -1 when the name was never reported, for example when a filter skips this
    // benchmark.
    std::printf("connect-find-disconnect median: %.3f ms\n",
                reporter.Milliseconds("BM_ConnectFindDisconnect/repeats:15_median"));
    benchmark::Shutdown();
    return 0;
}
