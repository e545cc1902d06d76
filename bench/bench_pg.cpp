// A company of a million products on a PostgreSQL server, reached directly and through an
// in-process relay that holds every chunk back by 0, 2 or 15 ms each way: one whole Load, a batch
// of lines, and the start-up read of the product list against a bare COPY of the two columns
// through the same link, with the round trips each one costs. The server is a throwaway one of
// the run's own, as the tests start it.

#include <libpq-fe.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_company.h"
#include "bench_prompts.h"
#include "bench_timing.h"
#include "catalogue/company_products_reader.h"
#include "delivery/delivery_match.h"
#include "delivery/delivery_note.h"
#include "delivery/delivery_posting.h"
#include "platform/base/whole_file.h"
#include "platform/pg/server_settings.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/server_company.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/workspace.h"
#include "posting/adjustment_batch.h"
#include "posting/adjustment_in.h"
#include "posting/batch_journal.h"
#include "queue/queue_posting.h"
#include "support/library.h"
#include "tcp_relay.h"
#include "throwaway_server.h"

namespace {

namespace sdo = ovrin::sdo;
using ovrin::bench::Clock;
using ovrin::bench::Median;
using ovrin::bench::Ms;

constexpr std::size_t kProducts = 1000000;

// Reads one value from a space-separated "key=value" string, up to the next space or to the end;
// for example "port" in "host=/tmp port=5433" gives "5433". An absent key gives an empty string.
std::string Keyword(const std::string& text, const std::string& keyword) {
    std::size_t at = text.find(keyword + "=");
    if (at == std::string::npos) return {};
    std::size_t start = at + keyword.size() + 1;
    return text.substr(start, text.find(' ', start) - start);
}

// The resident set now and its peak since the last reset, in bytes.
struct Memory {
    // Finds the /proc/self/status line that starts with the name and turns its kB figure into
    // bytes, so "VmRSS:   2048 kB" gives 2097152; -1 if no line matches.
    static long Field(const char* name) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name)) * 1024;
        }
        return -1;
    }
    static long Now() {
        // Trimming first hands freed heap back to the system, so the resident figure counts memory
        // still held rather than blocks the allocator kept.
        malloc_trim(0);
        return Field("VmRSS:");
    }
    static long Peak() { return Field("VmHWM:"); }
    // On Linux, writing 5 to clear_refs resets the process's peak resident size (VmHWM) to its
    // current size, so Peak then covers only what follows.
    static void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
};

// The support library over a company folder, signed in once as MANAGER.
struct BenchLibrary {
    // The settings store and the installation live under root, while folder becomes the data path;
    // here that is the relayed company folder.
    BenchLibrary(const std::filesystem::path& root, const std::filesystem::path& folder,
                 const char* store)
        : library(ovrin::registry::SettingsStore::Open(root / store).value(),
                  sdo::Installation(root / "install"), prompts) {
        library.values.Startup.ProductKey = ovrin::kProductKey;
        library.values.Session.SageDataPath = folder.string();
        library.values.Session.SageUserName = "MANAGER";
        if (!library.Connect()) std::abort();  // the company the bench made
        library.Disconnect();
    }
    ovrin::bench::QuietPrompts prompts;
    ovrin::Library library;
};

// A bare COPY of the two columns through libpq: the floor of any start-up read.
double BareCopy(const std::string& database, std::size_t& rows) {
    auto started = Clock::now();
    PGconn* conn = PQconnectdb(database.c_str());
    if (PQstatus(conn) != CONNECTION_OK) std::abort();
    PQclear(PQexec(conn, "COPY (SELECT stock_code, description FROM stock ORDER BY id) TO STDOUT"));
    char* line = nullptr;
    int length = 0;
    rows = 0;
    std::size_t bytes = 0;
    while ((length = PQgetCopyData(conn, &line, 0)) > 0) {
        bytes += static_cast<std::size_t>(length);
        ++rows;
        PQfreemem(line);
    }
    // After the copy data ends, the COPY's closing result is collected and cleared before the
    // connection is closed.
    PQclear(PQgetResult(conn));
    PQfinish(conn);
    if (bytes == 0) std::abort();
    return Ms(started);
}

// Peak bytes are the resident growth at its highest during the read, own bytes the growth still
// held after it; both are counted from the size before the read.
struct StartUp {
    double ms = 0;
    int products = 0;
    long own_bytes = 0;
    long peak_bytes = 0;
};

// What the window's start-up does with the company: connect, read every product's code and
// description into the catalogue, disconnect.
StartUp ReadProducts(ovrin::Library& library) {
    StartUp result;
    // The baseline is taken with the heap trimmed, and the peak is reset after it, so the peak
    // belongs to this read alone.
    long before = Memory::Now();
    Memory::ResetPeak();
    auto started = Clock::now();
    ovrin::Result<ovrin::ProductCatalogue> catalogue = ovrin::Error{"not connected"};
    {
        ovrin::CompanyConnection connection(library.Company());
        if (connection) catalogue = ovrin::LoadCatalogue(connection, "None", nullptr);
    }
    result.ms = Ms(started);
    if (!catalogue) {
        std::fprintf(stderr, "start-up read failed: %s\n", catalogue.error().c_str());
        std::abort();
    }
    // Measured while the catalogue is still in scope, so own bytes include the catalogue itself;
    // later the peak over own gives how far the read overshoots what it keeps.
    result.peak_bytes = Memory::Peak() - before;
    result.own_bytes = Memory::Now() - before;
    result.products = catalogue->ProductCount();
    return result;
}

// Each line holds a code PAP100000 to PAP899999 (100000 + r % 800000), a quantity of 1 to 50, a
// cost with cents of 10 to 99, and a price of 1.99 to 500.99. A fixed seed gives the same file for
// the same seed.
std::string BatchFile(std::size_t lines, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string csv = "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n";
    for (std::size_t i = 0; i < lines; ++i) {
        csv += "PAP" + std::to_string(100000 + random() % 800000) + "," +
               std::to_string(1 + random() % 50) + "," + std::to_string(random() % 10000) + "." +
               std::to_string(10 + random() % 90) + "," + std::to_string(1 + random() % 500) +
               ".99\n";
    }
    return csv;
}

// A supplier's note of as many lines as the batch had, read, matched and posted on one connection
// through the link, against the batch's time for its lines.
void DeliveryThroughTheLink(ovrin::Library& library, ovrin::bench::TcpRelay& link,
                            std::size_t lines, double batch_ms) {
    // The note uses its own seed but the same code range as the batch, so every code exists once
    // main has renamed the stock.
    std::mt19937 random(7);
    std::string note = "STOCK_CODE,EXPECTED_QTY,TOTAL_COST\n";
    for (std::size_t i = 0; i < lines; ++i) {
        note += "PAP" + std::to_string(100000 + random() % 800000) + "," +
                std::to_string(1 + random() % 50) + "," + std::to_string(random() % 10000) +
                ".25\n";
    }
    if (!library.Connect()) {
        std::printf("  the delivery could not connect\n");
        return;
    }
    // Counts are reset before the match and again before the posting, so each phase reports only
    // its own round trips.
    link.ResetCounts();
    auto started = Clock::now();
    auto read = ovrin::delivery::ReadDeliveryNote(note);
    // A failed read carries its error into the match result, so the single check below covers both
    // steps.
    auto matched =
        read ? ovrin::delivery::MatchNote(*library.values.Session.SdoWorkspace, read->lines,
                                          library.values.Company.QtyDecimals,
                                          library.values.Company.UnitDecimals)
             : ovrin::Result<std::vector<ovrin::delivery::MatchedLine>>(ovrin::Error{read.error()});
    const double match_ms = Ms(started);
    const auto match_trips = link.RoundTrips();
    if (!matched) {
        std::printf("  the note could not be matched: %s\n", matched.error().c_str());
        library.Disconnect();
        return;
    }
    std::vector<ovrin::delivery::DeliveredLine> delivered;
    for (const auto& line : matched.value()) {
        delivered.push_back({line.stock_code, line.description, line.units, line.unit_cost,
                             line.note.lot, line.note.expiry});
    }
    link.ResetCounts();
    started = Clock::now();
    // Posted under a fixed supplier name and a reference made from the line count, such as
    // "DN-1000".
    auto posted =
        ovrin::delivery::PostDelivery(PostingContextOf(library.values, library.store), "Acme Ltd",
                                      "DN-" + std::to_string(lines), delivered);
    const double post_ms = Ms(started);
    const auto post_trips = link.RoundTrips();
    library.Disconnect();
    // A failed posting is printed, yet its times are still reported and marked NOT MET.
    if (!posted) std::printf("  the delivery was not posted: %s\n", posted.why.c_str());
    std::printf(
        "a note of %zu lines read and matched: %.0f ms, %llu round trips; posted: %.0f ms, %llu "
        "round trips (goal <= 3) %s; against the batch's %.0f ms, ratio %.2f (goal <= 1) %s\n",
        lines, match_ms, static_cast<unsigned long long>(match_trips), post_ms,
        static_cast<unsigned long long>(post_trips), posted && post_trips <= 3 ? "met" : "NOT MET",
        batch_ms, post_ms / batch_ms, posted && post_ms <= batch_ms ? "met" : "NOT MET");
}

// As many lines as the batch had, queued while the server was away, posted when it answers
// through the link, against the batch's lines a second.
void QueueThroughTheLink(ovrin::Library& library, ovrin::bench::TcpRelay& link,
                         const std::filesystem::path& root, std::size_t lines,
                         double batch_per_second) {
    // Every line is added to the queue before any connection is made, as if the server had been
    // away while they were keyed.
    auto queue = ovrin::queue::LineQueue::Open(root / "queued-lines.db");
    if (!queue) std::abort();
    const std::string& company = library.values.Session.SageDataPath;
    const std::string user = library.values.Session.SageUserName;
    std::mt19937 random(11);
    for (std::size_t i = 0; i < lines; ++i) {
        ovrin::queue::QueuedLine line;
        line.company = company;
        line.user = user;
        line.stock_code = "PAP" + std::to_string(100000 + random() % 800000);
        line.product = line.stock_code;
        line.quantity = std::to_string(1 + random() % 50);
        line.unit_cost = "2.50";
        line.sale_price = "4.75";
        if (!queue->Add(line)) std::abort();
    }
    if (!library.Connect()) {
        std::printf("  the queue could not connect\n");
        return;
    }
    link.ResetCounts();
    auto started = Clock::now();
    ovrin::queue::QueueRun run = ovrin::queue::PostQueuedLines(
        PostingContextOf(library.values, library.store), *queue, company, user, nullptr);
    const double ms = Ms(started);
    library.Disconnect();
    // Lines a second come from the posted count over elapsed seconds; for example 1000 posted in
    // 800 ms gives 1250.
    const double per_second = static_cast<double>(run.posted) / (ms / 1000);
    std::printf(
        "%zu queued lines posted when the server answers: %.0f ms, %llu round trips, %.0f lines/s "
        "against the batch's %.0f (goal >=) %s\n",
        lines, ms, static_cast<unsigned long long>(link.RoundTrips()), per_second, batch_per_second,
        run.posted == static_cast<int>(lines) && per_second >= batch_per_second ? "met"
                                                                                : "NOT MET");
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // With no server to start, the bench reports that and exits with 0, having measured nothing.
    auto server = ovrin::testing::ThrowawayServer::Start();
    if (!server) {
        std::printf("bench_pg: no PostgreSQL server, nothing measured: %s\n",
                    server.error().c_str());
        return 0;
    }
    // The result is a connection string; it is used for direct libpq connections and for its
    // dbname below.
    auto database = ovrin::testing::CreateDatabase(server.value()->address(), "ovrin_bench");
    if (!database) {
        std::printf("bench_pg: %s\n", database.error().c_str());
        return 0;
    }
    ovrin::bench::BenchCompany company(kProducts, database.value());
    {
        // Renaming ids 100000 to 900000 as PAP<id> covers every code the batch, note and queue
        // generate, and PAP500000 used by the Loads. VACUUM ANALYZE then runs after this large
        // update, and neither statement's result is checked.
        PGconn* conn = PQconnectdb(database->c_str());
        // Every code the batch names exists whatever family the generator chose for it.
        PQclear(PQexec(conn,
                       "UPDATE stock SET stock_code = 'PAP' || id WHERE id BETWEEN 100000"
                       " AND 900000"));
        PQclear(PQexec(conn, "VACUUM ANALYZE"));
        PQfinish(conn);
    }

    // Builds the server's Unix socket path from the host directory and port in its address, for
    // example "/tmp/x" and "5432" giving "/tmp/x/.s.PGSQL.5432", for the relay to forward to.
    std::string socket = Keyword(server.value()->address(), "host") + "/.s.PGSQL." +
                         Keyword(server.value()->address(), "port");
    auto relay = ovrin::bench::TcpRelay::Start(socket);
    if (!relay) {
        std::printf("bench_pg: %s\n", relay.error().c_str());
        return 1;
    }
    // The same company once more, its file naming the relay in place of the server's socket.
    std::string relayed = "host=127.0.0.1 port=" + std::to_string(relay.value()->port()) +
                          " user=ovrin dbname=" + Keyword(database.value(), "dbname");
    // The relayed company's setup file is written from the parsed settings, so the library signing
    // in here reaches the database only through the relay.
    std::filesystem::path relayed_folder = company.root() / "Relayed" / "Accdata";
    std::filesystem::create_directories(relayed_folder);
    auto settings = ovrin::pg::ParseServerSettings(relayed);
    if (!settings || !ovrin::WriteWholeFile(sdo::SetupFileOf(relayed_folder),
                                            sdo::ServerCompanyFileText(settings.value()))) {
        std::abort();
    }
    BenchLibrary bench(company.root(), relayed_folder, "settings.db");
    ovrin::Library& library = bench.library;
    ovrin::bench::TcpRelay& link = *relay.value();

    for (int one_way : {0, 2, 15}) {
        link.SetDelay(std::chrono::milliseconds(one_way));
        // Each delay applies in both directions, so 2 ms each way is a 4 ms round trip.
        const double rtt = 2.0 * one_way;
        std::printf("\n-- through the relay, %d ms each way (%.0f ms round trip) --\n", one_way,
                    rtt);

        // One whole Load, as the window's Load button does it.
        const int loads = one_way >= 15 ? 10 : 30;
        std::vector<double> times;
        link.ResetCounts();
        for (int i = 0; i < loads; ++i) {
            auto started = Clock::now();
            // Each Load connects, posts 3 of PAP500000 at cost 2.5 and price 4.75, then
            // disconnects; all three steps are timed, and the round trips are averaged over every
            // Load.
            bool posted = library.Connect().ok() &&
                          ovrin::PostAdjustmentIn(PostingContextOf(library.values, library.store),
                                                  "PAP500000", 3, 2.5, 4.75)
                              .posted;
            library.Disconnect();
            times.push_back(Ms(started));
            if (!posted) std::printf("  a Load failed\n");
        }
        double load_ms = Median(times);
        double load_trips = static_cast<double>(link.RoundTrips()) / loads;
        std::printf("one Load: median %.2f ms, %.1f round trips", load_ms, load_trips);
        if (one_way == 2) {
            // At 2 ms each way the time goal is 3 × 4 + 2 = 14 ms.
            std::printf(" (goal <= 3 round trips and <= %.0f ms) %s", 3 * rtt + 2,
                        load_trips <= 3 && load_ms <= 3 * rtt + 2 ? "met" : "NOT MET");
        }
        std::printf("\n");

        // The same posting on a connection that stays open between Loads, as a kept session has
        // it: what a Load costs once the connection is not made again for it.
        times.clear();
        // If this connection fails, the loop is skipped and nothing is printed for the kept
        // connection.
        bool open = library.Connect().ok();
        link.ResetCounts();
        for (int i = 0; i < loads && open; ++i) {
            // Keyed as the window keys each line.
            ovrin::AdjustmentOptions options;
            // Each posting gets its own key, such as "kept-2-7" for 2 ms and round 7.
            options.posting_key = "kept-" + std::to_string(one_way) + "-" + std::to_string(i);
            auto started = Clock::now();
            if (!ovrin::PostAdjustmentIn(PostingContextOf(library.values, library.store),
                                         "PAP500000", 3, 2.5, 4.75, options)
                     .posted) {
                std::printf("  a posting failed\n");
            }
            times.push_back(Ms(started));
        }
        library.Disconnect();
        if (open) {
            const double kept_ms = Median(times);
            const double kept_trips = static_cast<double>(link.RoundTrips()) / loads;
            std::printf(
                "the posting of a Load on a connection kept open: median %.2f ms, %.1f round "
                "trips",
                kept_ms, kept_trips);
            if (one_way == 2) {
                // At 2 ms each way the goal is 4 + 1.5 = 5.5 ms.
                std::printf(" (goal 1.0 round trips and <= %.1f ms) %s", rtt + 1.5,
                            kept_trips <= 1.0 && kept_ms <= rtt + 1.5 ? "met" : "NOT MET");
            }
            std::printf("\n");
        }

        // A batch of lines in groups of 200.
        const std::size_t lines = one_way == 0 ? 2000 : one_way == 2 ? 1000 : 200;
        std::filesystem::path file =
            company.root() / ("delivery-" + std::to_string(one_way) + ".csv");
        // The delay doubles as the seed, so each delay gets its own reproducible file.
        if (!ovrin::WriteWholeFile(file, BatchFile(lines, static_cast<std::uint32_t>(one_way))))
            std::abort();
        link.ResetCounts();
        auto started = Clock::now();
        auto summary = ovrin::RunAdjustmentBatch(library.Company(), library.installation,
                                                 library.store, file, {}, {});
        double batch_ms = Ms(started);
        // A failed or short batch is printed, but its time is still reported; the rate below is
        // counted from the lines asked for.
        if (!summary || summary->posted != lines) {
            std::printf("  the batch failed: %s\n",
                        summary ? summary->Text().c_str() : summary.error().c_str());
        }
        double per_second = static_cast<double>(lines) / (batch_ms / 1000);
        std::printf(
            "batch of %zu lines: %.0f ms, %.3f ms and %.2f round trips a line, %.0f lines/s", lines,
            batch_ms, batch_ms / static_cast<double>(lines),
            static_cast<double>(link.RoundTrips()) / static_cast<double>(lines), per_second);
        if (one_way == 2)
            std::printf(" (goal >= 1000 lines/s) %s", per_second >= 1000 ? "met" : "NOT MET");
        std::printf("\n");
        // The delivery and queue runs are made only at 2 ms, taking the batch's time and rate
        // there as their yardsticks.
        if (one_way == 2) {
            DeliveryThroughTheLink(library, link, lines, batch_ms);
            QueueThroughTheLink(library, link, company.root(), lines, per_second);
        }

        // The start-up read of every product, against a bare COPY through the same link.
        std::vector<double> read_times, copy_times;
        StartUp read;
        std::size_t copied = 0;
        link.ResetCounts();
        // Reads and copies alternate over three rounds; read keeps the last round, which supplies
        // the product count and the memory figures.
        for (int round = 0; round < 3; ++round) {
            read = ReadProducts(library);
            read_times.push_back(read.ms);
            copy_times.push_back(BareCopy(relayed, copied));
        }
        double read_ms = Median(read_times), copy_ms = Median(copy_times);
        // For example, a peak of 150 MB against 100 MB kept gives 1.50, just within the goal.
        double memory = static_cast<double>(read.peak_bytes) / static_cast<double>(read.own_bytes);
        std::printf(
            "start-up read of %d products: %.0f ms vs bare COPY %.0f ms (%zu rows), ratio %.2f"
            " (goal <= 2) %s; peak memory %.1f MB, the catalogue's own %.1f MB, ratio %.2f"
            " (goal <= 1.5) %s\n",
            read.products, read_ms, copy_ms, copied, read_ms / copy_ms,
            read_ms / copy_ms <= 2 ? "met" : "NOT MET", read.peak_bytes / 1e6, read.own_bytes / 1e6,
            memory, memory <= 1.5 ? "met" : "NOT MET");
    }

    // The server killed mid-session and started again: the next Load goes through, once.
    link.SetDelay(std::chrono::milliseconds(2));
    // Counts postings over a direct connection that bypasses the relay; -1 if the query fails.
    auto count_rows = [&] {
        PGconn* conn = PQconnectdb(database->c_str());
        PGresult* result = PQexec(conn, "SELECT count(*) FROM stock_tran");
        long rows =
            PQresultStatus(result) == PGRES_TUPLES_OK ? std::atol(PQgetvalue(result, 0, 0)) : -1;
        PQclear(result);
        PQfinish(conn);
        return rows;
    };
    // A first Load before the restart must succeed too, or the goal is not met.
    bool warm = library.Connect().ok() &&
                ovrin::PostAdjustmentIn(PostingContextOf(library.values, library.store),
                                        "PAP500000", 1, 1, 1)
                    .posted;
    library.Disconnect();
    // Counted after the warm Load, so the difference measures only the Load made after the
    // restart.
    long before = count_rows();
    // A failed restart is printed and the run goes on, so the Load below shows what follows.
    ovrin::Status restarted = server.value()->Restart();
    if (!restarted)
        std::printf("the server could not be restarted: %s\n", restarted.error().c_str());
    auto started = Clock::now();
    bool posted = library.Connect().ok() &&
                  ovrin::PostAdjustmentIn(PostingContextOf(library.values, library.store),
                                          "PAP500000", 1, 1, 1)
                      .posted;
    library.Disconnect();
    double ms = Ms(started);
    long after = count_rows();
    std::printf(
        "\nserver killed (stop -m immediate) and started mid-session: the next Load %s in %.0f ms,"
        " %ld row(s) added (goal: succeeds, 1 row) %s\n",
        posted ? "succeeded" : "FAILED", ms, after - before,
        warm && posted && after - before == 1 ? "met" : "NOT MET");
    return 0;
}
