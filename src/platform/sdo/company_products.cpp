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
#include "platform/base/utf8.h"
#include "product_barcodes.h"
#include "value.h"

namespace ovrin::sdo {

namespace {
constexpr const char* kInsertProduct =
    "INSERT INTO stock(stock_code, description, sales_price, last_purchase_price, custom_1,"
    " custom_2, custom_3, web_publish, qty_in_stock) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

struct ProductInsert {
    db::Database& db;
    db::Statement& product;
    db::Statement& barcode;
    db::Statement& owner;  // the product that has a barcode
};

Status InsertRow(ProductInsert& insert, const ProductRow& row) {
    insert.product.Bind(1, row.stock_code)
        .Bind(2, row.description)
        .Bind(3, row.sales_price)
        .Bind(4, row.last_purchase_price)
        .Bind(5, row.custom_1)
        .Bind(6, row.custom_2)
        .Bind(7, row.custom_3)
        .Bind(8, row.web_publish)
        .Bind(9, row.qty_in_stock);
    if (Status added = insert.product.Run(); !added) return added;
    if (row.barcodes.empty()) return {};
    Result<std::int64_t> id = insert.db.LastInsertId();
    if (!id) return Error{id.error()};
    for (const std::string& barcode : row.barcodes) {
        // Asked first: on a server a refused insert would end the whole transaction.
        insert.owner.Bind(1, barcode);
        Result<bool> taken = insert.owner.Step();
        if (!taken) return Error{taken.error()};
        std::string owner = taken.value() ? std::string(insert.owner.ColumnText(0)) : "";
        insert.owner.Reset();
        if (taken.value()) return Error{"the barcode " + barcode + " belongs to " + owner};
        insert.barcode.Bind(1, id.value()).Bind(2, barcode);
        if (Status added = insert.barcode.Run(); !added) return added;
    }
    return {};
}

Status WithProductInsert(const std::filesystem::path& folder,
                         const std::function<Status(db::Database&, ProductInsert&)>& fill) {
    Result<std::unique_ptr<db::Database>> opened = OpenCompany(folder, Access::Change);
    if (!opened) return Error{opened.error()};
    db::Database& db = *opened.value();
    Result<db::Transaction> transaction = db::Transaction::Begin(db);
    if (!transaction) return CompanyWriteError(folder, db, transaction.error());
    Result<db::Statement> insert = db.Prepare(kInsertProduct);
    if (!insert) return CompanyWriteError(folder, db, insert.error());
    Result<db::Statement> barcode =
        db.Prepare("INSERT INTO barcode(stock_id, barcode) VALUES (?1, ?2)");
    if (!barcode) return CompanyWriteError(folder, db, barcode.error());
    Result<db::Statement> owner = db.Prepare(
        "SELECT s.stock_code FROM barcode b JOIN stock s ON s.id = b.stock_id WHERE b.barcode = "
        "?1");
    if (!owner) return CompanyWriteError(folder, db, owner.error());
    ProductInsert inserts{db, insert.value(), barcode.value(), owner.value()};
    Status filled = fill(db, inserts);
    // A full disk, a read-only file or damage met on the way is told as such, not as a row's fault.
    if (!filled && LastStorageProblem(db) != StorageProblem::Other) {
        return CompanyWriteError(folder, db, filled.error());
    }
    if (!filled) return filled;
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
    return WithProductInsert(folder, [&](db::Database&, ProductInsert& insert) -> Status {
        for (const ProductRow& row : rows) {
            Status added = InsertRow(insert, row);
            if (!added) return Error{row.stock_code + ": " + added.error()};
        }
        return {};
    });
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
    // The row whose insert failed, with what the insert said about it.
    std::optional<std::pair<std::size_t, std::string>> failed_row;
    Status added = WithProductInsert(folder, [&](db::Database&, ProductInsert& insert) -> Status {
        for (const auto& [line, row] : rows) {
            Status one = InsertRow(insert, row);
            if (!one) {
                bool duplicate = one.error().find("UNIQUE") != std::string::npos ||
                                 one.error().find("duplicate key") != std::string::npos;
                std::string why = one.error().starts_with("the barcode ") ? one.error()
                                  : duplicate
                                      ? "the stock code " + row.stock_code + " already exists"
                                      : one.error();
                failed_row.emplace(line, why);
                return Error{why};
            }
        }
        return {};
    });
    if (added) return rows.size();
    // A full disk or damage met on a row is the company's trouble, told without the row.
    if (failed_row && added.error() == failed_row->second) {
        return in_file("line " + std::to_string(failed_row->first) + ": " + failed_row->second);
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
    return WithProductInsert(folder, [&](db::Database& db, ProductInsert& insert) -> Status {
        // Numbers continue after the products already there, so codes stay unique.
        std::size_t next = 0;
        {
            Result<db::Statement> last = db.Prepare("SELECT coalesce(max(id), 0) FROM stock");
            if (!last) return Error{last.error()};
            Result<bool> row = last->Step();
            if (!row) return Error{row.error()};
            if (!row.value()) return Error{"The products could not be counted"};
            next = static_cast<std::size_t>(last->ColumnInt(0)) + 1;
        }
        for (std::size_t done = 0; done < count; done += kBatch) {
            std::size_t size = std::min(kBatch, count - done);
            for (const ProductRow& product : MakeProducts(size, seed + done, next + done)) {
                Status added = InsertRow(insert, product);
                if (!added) return Error{product.stock_code + ": " + added.error()};
            }
        }
        return {};
    });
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
