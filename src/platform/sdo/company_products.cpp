#include "company_products.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>

#include "ascii_case.h"
#include "barcode/gtin.h"
#include "company_file.h"
#include "company_store.h"
#include "csv.h"
#include "dialect.h"
#include "platform/base/utf8.h"
#include "product_barcodes.h"
#include "value.h"

namespace ovrin::sdo {

namespace {
constexpr const char* kProductColumns =
    "stock_code, description, sales_price, last_purchase_price, custom_1, custom_2, custom_3,"
    " web_publish, qty_in_stock";

// A product's rows are added in bulk; its barcodes wait until then, since they name it by id.
struct PendingBarcode {
    std::size_t row;  // the product's, from 0
    std::string stock_code;
    std::string barcode;
};

struct ProductInsert {
    db::BulkInsert& rows;
    std::vector<PendingBarcode> barcodes;
    std::size_t added = 0;
};

Status AddRow(ProductInsert& insert, const ProductRow& row) {
    db::BulkInsert& rows = insert.rows;
    rows.Text(row.stock_code);
    rows.Text(row.description);
    rows.Number(row.sales_price);
    rows.Number(row.last_purchase_price);
    rows.Text(row.custom_1);
    rows.Text(row.custom_2);
    rows.Text(row.custom_3);
    rows.Int(row.web_publish);
    rows.Number(row.qty_in_stock);
    if (Status ended = rows.EndRow(); !ended) return ended;
    for (const std::string& barcode : row.barcodes)
        insert.barcodes.push_back({insert.added, row.stock_code, barcode});
    ++insert.added;
    return {};
}

// The first barcode, by product row, that another product already has (in the company or
// earlier in the same rows): its row and why it is refused.
Result<std::optional<std::pair<std::size_t, std::string>>> FirstTakenBarcode(db::Database& db) {
    const db::Kind kind = db.kind();
    Result<db::Statement> taken = db.Prepare(
        "SELECT l.product_row, l.barcode, s.stock_code FROM barcode_load l JOIN barcode b ON " +
        dialect::SameNames(kind, "b.barcode", "l.barcode") +
        " JOIN stock s ON s.id = b.stock_id UNION ALL SELECT l.product_row, l.barcode,"
        " o.stock_code FROM barcode_load l JOIN barcode_load o ON " +
        dialect::SameNames(kind, "o.barcode", "l.barcode") +
        " AND o.product_row < l.product_row ORDER BY 1 LIMIT 1");
    if (!taken) return Error{taken.error()};
    Result<bool> row = taken->Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return std::optional<std::pair<std::size_t, std::string>>{};
    return std::optional<std::pair<std::size_t, std::string>>{
        {static_cast<std::size_t>(taken->ColumnInt(0)),
         "the barcode " + std::string(taken->ColumnText(1)) + " belongs to " +
             std::string(taken->ColumnText(2))}};
}

// The barcodes of the products just added, in bulk through a table of the session; a barcode
// another product has refuses the whole addition, naming the row.
Status AddBarcodes(db::Database& db, const std::vector<PendingBarcode>& barcodes,
                   std::optional<std::size_t>& refused_row) {
    // Loaded barcodes compare as the company's own do.
    const bool file = db.kind() == db::Kind::Sqlite;
    // Made inside the caller's transaction: a failure rolls it back with the rest.
    Status made = db.Exec(std::string("CREATE TEMP TABLE barcode_load(load_order bigint NOT NULL,"
                                      " product_row bigint NOT NULL, stock_code text NOT NULL,"
                                      " barcode text") +
                          (file ? " COLLATE NOCASE" : "") + " NOT NULL)");
    if (!made) return made;
    Result<std::unique_ptr<db::BulkInsert>> load =
        db.BeginBulkInsert("barcode_load", "load_order, product_row, stock_code, barcode");
    if (!load) return Error{load.error()};
    for (std::size_t i = 0; i < barcodes.size(); ++i) {
        const PendingBarcode& pending = barcodes[i];
        (*load)->Int(static_cast<std::int64_t>(i));
        (*load)->Int(static_cast<std::int64_t>(pending.row));
        (*load)->Text(pending.stock_code);
        (*load)->Text(pending.barcode);
        if (Status added = (*load)->EndRow(); !added) return added;
    }
    if (Status loaded = (*load)->Finish(); !loaded) return loaded;
    if (Status indexed = db.Exec(std::string("CREATE INDEX barcode_load_barcode ON barcode_load") +
                                 (file ? "(barcode)" : "(lower(barcode COLLATE \"C\"))"));
        !indexed) {
        return indexed;
    }
    auto taken = FirstTakenBarcode(db);
    if (!taken) return Error{taken.error()};
    if (taken.value()) {
        refused_row = taken.value()->first;
        return Error{taken.value()->second};
    }
    // In the order given, so they are listed as they came.
    if (Status added = db.Exec("INSERT INTO barcode(stock_id, barcode) SELECT s.id, l.barcode"
                               " FROM barcode_load l JOIN stock s ON s.stock_code = l.stock_code"
                               " ORDER BY l.load_order");
        !added) {
        return added;
    }
    return db.Exec("DROP TABLE barcode_load");
}

// Runs fill inside one write transaction on the company's database, adding its rows in bulk
// (COPY on a server), then their barcodes. The file is checked whole first, so nothing is ever
// added to a damaged company. A row the database refused is named in failed_row when it can
// tell which.
Status WithProductInsert(const std::filesystem::path& folder,
                         const std::function<Status(db::Database&, ProductInsert&)>& fill,
                         std::optional<std::size_t>* failed_row = nullptr,
                         const std::function<Status(db::Database&)>& before = nullptr) {
    Result<std::unique_ptr<db::Database>> opened = OpenCompany(folder, Access::Change);
    if (!opened) return Error{opened.error()};
    db::Database& db = *opened.value();
    Result<db::Transaction> transaction = db::Transaction::Begin(db);
    if (!transaction) return CompanyWriteError(folder, db, transaction.error());
    // What is read first is read before the bulk rows start: nothing else runs during them.
    Status filled = before ? before(db) : Status();
    std::optional<std::size_t> refused_row;
    if (filled) {
        Result<std::unique_ptr<db::BulkInsert>> rows = db.BeginBulkInsert("stock", kProductColumns);
        if (!rows) return CompanyWriteError(folder, db, rows.error());
        ProductInsert insert{**rows, {}, 0};
        filled = fill(db, insert);
        if (filled) filled = (*rows)->Finish();
        if (!filled) refused_row = (*rows)->FailedRow();
        if (filled && !insert.barcodes.empty()) {
            filled = AddBarcodes(db, insert.barcodes, refused_row);
        }
    }
    // A full disk, a read-only file or damage met on the way is told as such, not as a row's fault.
    if (!filled && LastStorageProblem(db) != StorageProblem::Other) {
        return CompanyWriteError(folder, db, filled.error());
    }
    if (!filled) {
        if (failed_row) *failed_row = refused_row;
        return filled;
    }
    Status committed = transaction->Commit();
    if (!committed) return CompanyWriteError(folder, db, committed.error());
    return {};
}

enum class Column {
    Code,
    Description,
    SalesPrice,
    LastPurchasePrice,
    Custom1,
    Custom2,
    Custom3,
    WebPublish,
    QtyInStock,
    Barcode
};
constexpr std::pair<const char*, Column> kCsvColumns[] = {
    {"STOCK_CODE", Column::Code},         {"DESCRIPTION", Column::Description},
    {"SALES_PRICE", Column::SalesPrice},  {"LAST_PURCHASE_PRICE", Column::LastPurchasePrice},
    {"CUSTOM_1", Column::Custom1},        {"CUSTOM_2", Column::Custom2},
    {"CUSTOM_3", Column::Custom3},        {"WEB_PUBLISH", Column::WebPublish},
    {"QTY_IN_STOCK", Column::QtyInStock}, {"BARCODE", Column::Barcode},
};

Result<double> NumberField(const std::string& text, const char* name) {
    if (text.empty()) return 0.0;
    std::optional<double> number = Value(text).ToNumber();
    if (!number || !std::isfinite(*number)) return Error{name + std::string(" is not a number")};
    return *number;
}

Result<ProductRow> RowFromCsv(const CsvRecord& record, const std::vector<Column>& columns) {
    if (record.fields.size() != columns.size()) {
        return Error{"has " + std::to_string(record.fields.size()) + " fields, the header has " +
                     std::to_string(columns.size())};
    }
    ProductRow row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& text = record.fields[i];
        Result<double> number = 0.0;
        switch (columns[i]) {
            case Column::Code:
                row.stock_code = text;
                break;
            case Column::Description:
                row.description = text;
                break;
            case Column::Custom1:
                row.custom_1 = text;
                break;
            case Column::Custom2:
                row.custom_2 = text;
                break;
            case Column::Custom3:
                row.custom_3 = text;
                break;
            case Column::SalesPrice:
                number = NumberField(text, "SALES_PRICE");
                if (number) row.sales_price = number.value();
                break;
            case Column::LastPurchasePrice:
                number = NumberField(text, "LAST_PURCHASE_PRICE");
                if (number) row.last_purchase_price = number.value();
                break;
            case Column::QtyInStock:
                number = NumberField(text, "QTY_IN_STOCK");
                if (number) row.qty_in_stock = number.value();
                break;
            case Column::Barcode:
                for (std::size_t start = 0; start <= text.size();) {
                    std::size_t bar = std::min(text.find('|', start), text.size());
                    std::string one = text.substr(start, bar - start);
                    start = bar + 1;
                    if (one.find_first_not_of(' ') == std::string::npos) continue;
                    Result<std::string> stored = barcode::StoredBarcode(one);
                    if (!stored) return Error{"BARCODE: " + stored.error()};
                    row.barcodes.push_back(std::move(stored.value()));
                }
                break;
            case Column::WebPublish:
                number = NumberField(text, "WEB_PUBLISH");
                if (number)
                    row.web_publish = static_cast<std::int64_t>(std::llround(number.value()));
                break;
        }
        if (!number) return Error{number.error()};
    }
    // Blanks around a code would keep it from ever being found by the code a user types.
    std::size_t first = row.stock_code.find_first_not_of(' ');
    row.stock_code.erase(0, first == std::string::npos ? row.stock_code.size() : first);
    row.stock_code.erase(row.stock_code.find_last_not_of(' ') + 1);
    if (row.stock_code.empty()) return Error{"STOCK_CODE is empty"};
    Status code = CheckProductText("STOCK_CODE", row.stock_code);
    if (!code) return Error{code.error()};
    if (CountCharacters(row.stock_code) > 30) {
        return Error{"STOCK_CODE is longer than 30 characters"};
    }
    Status description = CheckProductText("DESCRIPTION", row.description);
    if (!description) return Error{description.error()};
    return row;
}
}  // namespace

Status CheckProductText(std::string_view field, std::string_view text) {
    if (!IsValidUtf8(text)) return Error{std::string(field) + " is not valid UTF-8"};
    // In well-formed UTF-8 every byte of a longer character is 0x80 or above, so bytes will do.
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            return Error{std::string(field) + " holds a control character (" + hex + ")"};
        }
    }
    return {};
}

Status AddProducts(const std::filesystem::path& folder, const std::vector<ProductRow>& rows) {
    std::optional<std::size_t> failed;
    Status added = WithProductInsert(
        folder,
        [&](db::Database&, ProductInsert& insert) -> Status {
            for (const ProductRow& row : rows) {
                Status one = AddRow(insert, row);
                if (!one) return one;
            }
            return {};
        },
        &failed);
    if (!added && failed && *failed < rows.size()) {
        return Error{rows[*failed].stock_code + ": " + added.error()};
    }
    return added;
}

Result<std::size_t> ImportProductsCsv(const std::filesystem::path& folder, std::string_view csv,
                                      std::string_view source) {
    // Faults of the file's own text name the file when the caller gave its name.
    auto in_file = [&](const std::string& text) {
        return Error{source.empty() ? text : std::string(source) + ": " + text};
    };
    Result<std::vector<CsvRecord>> records = ParseCsv(csv);
    if (!records) return in_file(records.error());
    if (records->empty()) return in_file("The file has no header row");
    std::vector<Column> columns;
    bool has_code = false;
    for (const std::string& name : records->front().fields) {
        std::optional<Column> column;
        const char* known_name = nullptr;
        for (const auto& [known, which] : kCsvColumns) {
            if (SameIgnoringCase(name, known)) {
                column = which;
                known_name = known;
            }
        }
        if (!column) return in_file("line 1: unknown field " + name);
        if (std::find(columns.begin(), columns.end(), *column) != columns.end()) {
            return in_file("line 1: the field " + std::string(known_name) + " is named twice");
        }
        has_code = has_code || *column == Column::Code;
        columns.push_back(*column);
    }
    if (!has_code) return in_file("line 1: the header has no STOCK_CODE");
    std::vector<std::pair<std::size_t, ProductRow>> rows;
    for (std::size_t i = 1; i < records->size(); ++i) {
        const CsvRecord& record = records->at(i);
        Result<ProductRow> row = RowFromCsv(record, columns);
        if (!row) return in_file("line " + std::to_string(record.line) + ": " + row.error());
        rows.emplace_back(record.line, std::move(row.value()));
    }
    std::optional<std::size_t> failed;
    Status added = WithProductInsert(
        folder,
        [&](db::Database&, ProductInsert& insert) -> Status {
            for (const auto& [line, row] : rows) {
                Status one = AddRow(insert, row);
                if (!one) return one;
            }
            return {};
        },
        &failed);
    if (added) return rows.size();
    // A full disk or damage met on a row is the company's trouble, told without the row.
    if (failed && *failed < rows.size()) {
        const auto& [line, row] = rows[*failed];
        std::string why = added.error().find("UNIQUE") != std::string::npos ||
                                  added.error().find("duplicate key") != std::string::npos
                              ? "the stock code " + row.stock_code + " already exists"
                              : added.error();
        return in_file("line " + std::to_string(line) + ": " + why);
    }
    return Error{added.error()};
}

std::vector<ProductRow> MakeProducts(std::size_t count, std::uint64_t seed,
                                     std::size_t first_number) {
    struct Family {
        const char* prefix;
        const char* noun;
        const char* category;
        double price;
    };
    static constexpr Family kFamilies[] = {
        {"PAP", "Copier Paper", "Paper", 4.2},     {"ENV", "Envelopes", "Paper", 6.5},
        {"PEN", "Ballpoint Pens", "Writing", 3.1}, {"MRK", "Marker Pens", "Writing", 5.4},
        {"INK", "Ink Cartridge", "Printing", 18},  {"TON", "Toner Cartridge", "Printing", 64},
        {"CAB", "Network Cable", "Computing", 7},  {"USB", "USB Flash Drive", "Computing", 9.5},
        {"KEY", "Keyboard", "Computing", 22},      {"MOU", "Optical Mouse", "Computing", 12},
        {"DSK", "Office Desk", "Furniture", 189},  {"CHR", "Operator Chair", "Furniture", 120},
        {"LMP", "Desk Lamp", "Furniture", 27},     {"FIL", "Lever Arch File", "Filing", 2.9},
        {"BOX", "Archive Box", "Filing", 3.6},     {"MUG", "Caf\xC3\xA9 Mug", "Catering", 4.8},
        {"TEA", "Tea Bags", "Catering", 5.2},      {"CLN", "Surface Cleaner", "Cleaning", 3.3},
    };
    static constexpr const char* kQualities[] = {"Standard", "Premium", "Economy", "Heavy Duty",
                                                 "Recycled", "Compact", "Deluxe",  "Eco"};
    static constexpr const char* kColours[] = {"Black", "Blue", "Red",    "Green",
                                               "White", "Grey", "Yellow", "Assorted"};
    static constexpr const char* kPacks[] = {"Pack of 5", "Pack of 10", "Box of 50",
                                             "Single",    "Pack of 3",  "Case of 12"};
    std::mt19937_64 random(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<ProductRow> rows;
    rows.reserve(count);
    char code[40];
    for (std::size_t i = 0; i < count; ++i) {
        const Family& family = kFamilies[pick(std::size(kFamilies))];
        std::size_t number = first_number + i;
        std::snprintf(code, sizeof code, "%s%06zu", family.prefix, number);
        ProductRow row;
        row.stock_code = code;
        row.description = std::string(kQualities[pick(std::size(kQualities))]) + " " + family.noun +
                          ", " + kColours[pick(std::size(kColours))] + " - " +
                          kPacks[pick(std::size(kPacks))];
        if (number % 41 == 0) row.description.clear();
        if (number % 29 == 0) row.description = "  " + row.description + "  ";
        double factor = 0.8 + static_cast<double>(pick(800)) / 1000.0;
        row.last_purchase_price = std::round(family.price * factor * 100) / 100;
        row.sales_price = std::round(row.last_purchase_price * 1.6 * 100) / 100;
        static constexpr const char* kYesNo[] = {"Y", "N", "", "yes", " Y", "No"};
        row.custom_1 = kYesNo[pick(std::size(kYesNo))];
        row.custom_2 = kYesNo[pick(std::size(kYesNo))];
        row.custom_3 = family.category;
        row.web_publish = static_cast<std::int64_t>(pick(2));
        row.qty_in_stock = static_cast<double>(pick(200));
        // A GTIN-13 of a made-up company under the prefix 506, its item number the code's.
        std::snprintf(code, sizeof code, "506%09zu", number % 1000000000);
        row.barcodes.push_back("0" + std::string(code) + barcode::GtinCheckDigit(code));
        rows.push_back(std::move(row));
    }
    return rows;
}

Status GenerateProducts(const std::filesystem::path& folder, std::size_t count,
                        std::uint64_t seed) {
    constexpr std::size_t kBatch = 50000;
    // Numbers continue after the products already there, so codes stay unique.
    std::size_t next = 0;
    auto first_number = [&](db::Database& db) -> Status {
        Result<std::int64_t> last = db::QueryInt(db, "SELECT coalesce(max(id), 0) FROM stock");
        if (!last) return Error{last.error()};
        next = static_cast<std::size_t>(last.value()) + 1;
        return {};
    };
    auto fill = [&](db::Database&, ProductInsert& insert) -> Status {
        for (std::size_t done = 0; done < count; done += kBatch) {
            std::size_t size = std::min(kBatch, count - done);
            for (const ProductRow& product : MakeProducts(size, seed + done, next + done)) {
                Status added = AddRow(insert, product);
                if (!added) return Error{product.stock_code + ": " + added.error()};
            }
        }
        return {};
    };
    return WithProductInsert(folder, fill, nullptr, first_number);
}

namespace {
std::string NumberText(double number) {
    return Value(number).ToText();
}

Status WriteQueryCsv(const std::filesystem::path& folder, const char* header, const char* query,
                     std::ostream& out, const std::vector<bool>& numeric) {
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Read);
    if (!db) return Error{db.error()};
    Result<db::Statement> rows = (*db)->Prepare(query);
    if (!rows) return Error{rows.error()};
    out << header << "\r\n";
    for (;;) {
        Result<bool> row = rows->Step();
        if (!row) return Error{row.error()};
        if (!row.value()) break;
        for (int i = 0; i < rows->ColumnCount(); ++i) {
            if (i) out << ',';
            out << (numeric[static_cast<std::size_t>(i)] ? NumberText(rows->ColumnDouble(i))
                                                         : CsvField(rows->ColumnText(i)));
        }
        out << "\r\n";
    }
    if (!out) return Error{"The output could not be written"};
    return {};
}
}  // namespace

Status WriteProductsCsv(const std::filesystem::path& folder, std::ostream& out) {
    return WriteQueryCsv(
        folder,
        "STOCK_CODE,DESCRIPTION,SALES_PRICE,LAST_PURCHASE_PRICE,CUSTOM_1,CUSTOM_2,CUSTOM_3,"
        "WEB_PUBLISH,QTY_IN_STOCK",
        "SELECT stock_code, description, sales_price, last_purchase_price, custom_1, custom_2,"
        " custom_3, web_publish, qty_in_stock FROM stock ORDER BY id",
        out, {false, false, true, true, false, false, false, true, true});
}

Status WriteTransactionsCsv(const std::filesystem::path& folder, std::ostream& out) {
    return WriteQueryCsv(
        folder,
        "STOCK_CODE,TYPE,DATE,REFERENCE,DETAILS,QUANTITY,COST_PRICE,POSTED_BY,POSTED_AT,LOT,EXPIRY",
        "SELECT stock_code, type, date, reference, details, quantity, cost_price, posted_by,"
        " posted_at, coalesce(lot, ''), coalesce(expiry, '') FROM stock_tran ORDER BY id",
        out, {false, true, false, false, false, true, true, false, false, false, false});
}

}  // namespace ovrin::sdo
