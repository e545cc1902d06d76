// A supplier's note of 1,000 lines against a company of 1,000,000 products: read and matched to
// the products, against reading the same file's bytes and looking its codes up in the product
// list, in the same run, each from caches that hold other work; then the delivery posted, against
// the batch posting the same lines from a file.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_company.h"
#include "bench_library.h"
#include "bench_timing.h"
#include "catalogue/company_products_reader.h"
#include "delivery/delivery_match.h"
#include "delivery/delivery_note.h"
#include "delivery/delivery_posting.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/stock_record.h"
#include "posting/adjustment_batch.h"
#include "posting/batch_journal.h"
#include "support/company_connection.h"

namespace {

using ovrin::bench::Clock;
using ovrin::bench::Median;
using ovrin::bench::Ms;
namespace delivery = ovrin::delivery;

constexpr int kProducts = 1000000;
constexpr std::size_t kLines = 1000;

std::vector<std::string> Codes(const std::filesystem::path& folder, std::size_t count) {
    auto db = ovrin::db::sqlite::Connection::Open(ovrin::sdo::SetupFileOf(folder).string(),
                                                  ovrin::db::sqlite::Connection::Mode::ReadOnly);
    auto select = db->Prepare("SELECT stock_code FROM stock WHERE id % 487 = 3 ORDER BY id");
    std::vector<std::string> codes;
    while (codes.size() < count && select->Step().value())
        codes.emplace_back(select->ColumnText(0));
    if (codes.size() < count) std::abort();
    return codes;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ovrin::bench::BenchCompany company(kProducts);
    ovrin::bench::BenchLibrary bench(company);
    ovrin::Library& library = bench.library;
    const std::vector<std::string> codes = Codes(company.folder(), 2 * kLines);

    // The note; the batch posts as many lines of other products from a file.
    std::string note = "STOCK_CODE,EXPECTED_QTY,UNIT_COST,DELIVERY_NOTE,SUPPLIER\n";
    for (std::size_t i = 0; i < kLines; ++i)
        note += codes[i] + ",3,2.50,DN-1,Acme Ltd\n";
    const std::filesystem::path note_file = company.root() / "note.csv";
    if (!ovrin::WriteWholeFile(note_file, note)) return 1;

    std::optional<ovrin::CompanyConnection> connection(std::in_place, library.Company());
    if (!*connection) return 1;
    auto records =
        connection->workspace().CreateObjectAs<ovrin::sdo::StockRecord>("StockRecord").value();
    const ovrin::ProductCatalogue catalogue = ovrin::ReadCatalogue(*records, "None", {}).value();

    // The list indexes its codes at its first look-up, once for the session.
    if (catalogue.FindCode(codes.front()) == 0) return 2;
    std::vector<double> baseline_times, match_times;
    std::vector<delivery::MatchedLine> matched;
    auto baseline_round = [&] {
        const auto started = Clock::now();
        std::string bytes = ovrin::ReadWholeFile(note_file).value();
        int found = 0;
        for (std::size_t at = bytes.find('\n') + 1; at < bytes.size();) {
            std::size_t comma = bytes.find(',', at);
            found += catalogue.FindCode(std::string_view(bytes).substr(at, comma - at)) > 0;
            at = bytes.find('\n', comma) + 1;
        }
        baseline_times.push_back(Ms(started));
        return found == static_cast<int>(kLines);
    };
    // The same look-ups asked of the list at once, as the matching asks them.
    std::vector<double> at_once_times;
    auto at_once_round = [&] {
        const auto started = Clock::now();
        std::string bytes = ovrin::ReadWholeFile(note_file).value();
        std::vector<std::string_view> typed;
        typed.reserve(kLines);
        for (std::size_t at = bytes.find('\n') + 1; at < bytes.size();) {
            std::size_t comma = bytes.find(',', at);
            typed.push_back(std::string_view(bytes).substr(at, comma - at));
            at = bytes.find('\n', comma) + 1;
        }
        const std::vector<int> found = catalogue.FindCodes(typed);
        at_once_times.push_back(Ms(started));
        return std::count(found.begin(), found.end(), 0) == 0;
    };
    auto match_round = [&] {
        const auto started = Clock::now();
        ovrin::Result<delivery::DeliveryNote> read =
            delivery::ReadDeliveryNote(ovrin::ReadWholeFile(note_file).value());
        if (!read) return false;
        ovrin::Result<std::vector<delivery::MatchedLine>> lines =
            delivery::MatchNote(connection->workspace(), std::move(read->lines), 2, 2, &catalogue);
        match_times.push_back(Ms(started));
        if (!lines || lines->size() != kLines) return false;
        matched = std::move(lines.value());
        return true;
    };
    // Each starts as a note opened after other work would: what the last one read is no longer
    // in the cores' own caches, so neither reads the other's lines for free.
    std::vector<char> other_work(32u << 20);
    auto evict = [&, pass = 0]() mutable {
        for (std::size_t at = 0; at < other_work.size(); at += 64)
            other_work[at] = static_cast<char>(++pass);
    };
    for (int round = 0; round < 61; ++round) {
        evict();
        if (!baseline_round()) return 2;
        evict();
        if (!match_round()) return 2;
        evict();
        if (!at_once_round()) return 2;
    }
    const double baseline = Median(baseline_times), match = Median(match_times);
    std::printf(
        "a note of %zu lines read and matched against %d products: median %.2f ms; its bytes read "
        "and its codes looked up in the product list %.2f ms; ratio %.2f (goal <= 2) %s\n",
        kLines, kProducts, match, baseline, match / baseline,
        match / baseline <= 2 ? "met" : "NOT MET");
    const double at_once = Median(at_once_times);
    std::printf(
        "  the same bytes read and codes asked of the list at once: %.2f ms; the note read and "
        "matched %.2f times that\n",
        at_once, match / at_once);
    std::vector<delivery::DeliveredLine> lines;
    for (const delivery::MatchedLine& line : matched) {
        lines.push_back({line.stock_code, line.description, line.units, line.unit_cost,
                         line.note.lot, line.note.expiry});
    }
    // Each round a note of its own, and a batch file of its own (its quantities differ), as each
    // is posted once.
    std::vector<double> delivery_times, batch_times;
    for (int round = 0; round < 5; ++round) {
        if (!connection) connection.emplace(library.Company());
        if (!*connection) return 1;
        auto started = Clock::now();
        delivery::DeliveryPosting posted =
            delivery::PostDelivery(ovrin::PostingContextOf(library.values, library.store),
                                   "Acme Ltd", "DN-" + std::to_string(round + 1), lines);
        delivery_times.push_back(Ms(started));
        if (!posted) {
            std::fprintf(stderr, "%s\n", posted.why.c_str());
            return 5;
        }
        connection.reset();

        std::string file = "STOCK_CODE,QUANTITY,UNIT_COST\n";
        for (std::size_t i = 0; i < kLines; ++i)
            file += codes[kLines + i] + "," + std::to_string(round + 3) + ",2.50\n";
        const std::filesystem::path round_file =
            company.root() / ("batch-" + std::to_string(round) + ".csv");
        if (!ovrin::WriteWholeFile(round_file, file)) return 1;
        ovrin::BatchOptions options;
        options.group_size = kLines;
        started = Clock::now();
        ovrin::Result<ovrin::BatchSummary> summary = ovrin::RunAdjustmentBatch(
            library.Company(), library.installation, library.store, round_file, options, {});
        batch_times.push_back(Ms(started));
        if (!summary || summary->posted != kLines) return 6;
    }
    const double delivery_ms = Median(delivery_times), batch_ms = Median(batch_times);
    std::printf(
        "a delivery of %zu lines posted: median of 5 %.1f ms; the batch posting the same count of "
        "lines from a file in one group %.1f ms; ratio %.2f (goal <= 1) %s\n",
        kLines, delivery_ms, batch_ms, delivery_ms / batch_ms,
        delivery_ms / batch_ms <= 1 ? "met" : "NOT MET");
    return 0;
}
