// The company engine on a PostgreSQL server against bare libpq running the same statements in the
// same run, on a company of a million products: enumerating every stock record, and one whole
// Load (connect, find, post, price update, disconnect and the reference number). The server is a
// throwaway one of the run's own, as the tests start it.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_company.h"
#include "bench_enumeration.h"
#include "bench_library.h"
#include "bench_report.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/workspace.h"
#include "posting/adjustment_in.h"
#include "throwaway_server.h"

namespace {

namespace sdo = ovrin::sdo;

ovrin::bench::BenchCompany* g_company = nullptr;
std::string g_database;  // libpq's connection text of the company's database

PGconn* Connect() {
    PGconn* conn = PQconnectdb(g_database.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::abort();
    }
    return conn;
}

// Runs a prepared statement with text parameters and hands back its result.
PGresult* Run(PGconn* conn, const char* name, const char* sql, int count,
              const char* const* values) {
    PGresult* prepared = PQprepare(conn, name, sql, 0, nullptr);
    PQclear(prepared);
    return PQexecPrepared(conn, name, count, values, nullptr, nullptr, 0);
}

void BM_EngineEnumeration(benchmark::State& state) {
    sdo::SdoEngine engine;
    sdo::Workspace& workspace = engine.Workspaces().Add("MainSpace");
    workspace.Connect(g_company->folder().string(), "MANAGER", "");  // the one slow sign-in
    workspace.Disconnect();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes += ovrin::bench::EnumerateStock(workspace, g_company->folder().string());
    }
    if (bytes == 0) state.SkipWithError("nothing was enumerated");
    benchmark::DoNotOptimize(bytes);
}

void BM_BareLibpqEnumeration(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        PGconn* conn = Connect();
        PQclear(Run(conn, "count", "SELECT count(*) FROM stock", 0, nullptr));
        const char* after[] = {"0"};
        PGresult* rows = Run(conn, "rows",
                             "SELECT id, stock_code, description FROM stock WHERE id > $1::int8"
                             " ORDER BY id",
                             1, after);
        for (int row = 0, n = PQntuples(rows); row < n; ++row) {
            std::string code(PQgetvalue(rows, row, 1), PQgetlength(rows, row, 1));
            std::string description(PQgetvalue(rows, row, 2), PQgetlength(rows, row, 2));
            bytes += code.size() + description.size();
        }
        PQclear(rows);
        PQfinish(conn);
    }
    benchmark::DoNotOptimize(bytes);
}

void BM_EngineWholeLoad(benchmark::State& state) {
    ovrin::bench::BenchLibrary bench(*g_company);
    ovrin::Library& library = bench.library;
    for (auto _ : state) {
        bool posted =
            library.Connect() && ovrin::PostAdjustmentIn(library, "PAP500000", 3, 2.5, 4.75).posted;
        library.Disconnect();
        if (!posted) state.SkipWithError("the posting failed");
    }
}

// The statements of one Load, each prepared and run with bound values, on a connection of its own.
void BM_BareLibpqWholeLoad(benchmark::State& state) {
    for (auto _ : state) {
        PGconn* conn = Connect();
        const char* user[] = {"MANAGER"};
        PQclear(Run(conn, "user",
                    "SELECT id, password_hash FROM users WHERE lower(name COLLATE \"C\") ="
                    " lower($1::text COLLATE \"C\")",
                    1, user));
        const char* key[] = {"5716847297724153857"};
        PQclear(Run(conn, "hold", "SELECT pg_try_advisory_lock($1::int8)", 1, key));
        PQclear(Run(conn, "setup",
                    "SELECT company_name, data_version, stock_qtydp, stock_unitdp FROM setup"
                    " WHERE id = 1",
                    0, nullptr));
        const char* code[] = {"PAP500000"};
        const char* find =
            "SELECT id, stock_code, description, sales_price, last_purchase_price FROM stock"
            " WHERE lower(stock_code COLLATE \"C\") = lower($1::text COLLATE \"C\")";
        PGresult* found = Run(conn, "find", find, 1, code);
        bool there = PQntuples(found) == 1;
        PQclear(found);
        if (!there) state.SkipWithError("the product is not there");
        PQclear(PQexec(conn, "BEGIN"));
        PQclear(Run(conn, "lock", "SELECT id FROM setup WHERE id = 1 FOR UPDATE", 0, nullptr));
        const char* range[] = {"AI", "AJ", "^AI[0-9]{6}$"};
        PQclear(Run(conn, "highest",
                    "SELECT reference FROM stock_tran WHERE reference >= $1::text AND"
                    " reference < $2::text AND reference ~ $3::text ORDER BY reference DESC"
                    " LIMIT 1",
                    3, range));
        PQclear(Run(conn, "product",
                    "SELECT stock.id, stock.qty_in_stock FROM stock WHERE lower(stock_code"
                    " COLLATE \"C\") = lower($1::text COLLATE \"C\") FOR UPDATE OF stock",
                    1, code));
        const char* row[] = {"500000", "PAP500000", "AI000001", "3", "2.5"};
        PQclear(Run(conn, "insert",
                    "INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, details,"
                    " quantity, cost_price, posted_by, posted_at) VALUES ($1::int8, $2::text, 1,"
                    " '2026-12-13', $3::text, 'x', $4::float8, $5::float8, 'MANAGER',"
                    " '2026-12-13T00:00:00Z')",
                    5, row));
        const char* movement[] = {"500000", "3"};
        PQclear(Run(conn, "move",
                    "UPDATE stock SET qty_in_stock = qty_in_stock + $2::float8 WHERE id = $1::int8",
                    2, movement));
        PQclear(PQexec(conn, "COMMIT"));
        PQclear(Run(conn, "find2", find, 1, code));
        const char* prices[] = {"500000", "2.5", "4.75"};
        PQclear(Run(conn, "prices",
                    "UPDATE stock SET last_purchase_price = $2::float8, sales_price = $3::float8"
                    " WHERE id = $1::int8",
                    3, prices));
        PQfinish(conn);
    }
}

BENCHMARK(BM_EngineEnumeration)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLibpqEnumeration)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineWholeLoad)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLibpqWholeLoad)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    auto server = ovrin::testing::ThrowawayServer::Start();
    if (!server) {
        std::printf("bench_pg: no PostgreSQL server, nothing measured: %s\n",
                    server.error().c_str());
        return 0;
    }
    auto database = ovrin::testing::CreateDatabase(server.value()->address(), "ovrin_bench");
    if (!database) {
        std::printf("bench_pg: %s\n", database.error().c_str());
        return 0;
    }
    g_database = database.value();
    ovrin::bench::BenchCompany company(1000000, g_database);
    g_company = &company;
    {
        PGconn* conn = Connect();
        // Find looks up one code by name; make sure that code exists whatever the generator chose.
        // (VACUUM cannot share a query string with another statement.)
        PQclear(PQexec(conn, "UPDATE stock SET stock_code = 'PAP500000' WHERE id = 500000"));
        PQclear(PQexec(conn, "VACUUM ANALYZE"));
        PQfinish(conn);
    }
    benchmark::Initialize(&argc, argv);
    ovrin::bench::ComparingReporter reporter({
        {"server: enumerate 1M stock records (engine vs libpq)",
         "BM_EngineEnumeration/iterations:3/repeats:3_median",
         "BM_BareLibpqEnumeration/iterations:3/repeats:3_median", 2.0},
        {"server: one whole Load (engine vs libpq, same statements)",
         "BM_EngineWholeLoad/repeats:25_median", "BM_BareLibpqWholeLoad/repeats:25_median", 3.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
