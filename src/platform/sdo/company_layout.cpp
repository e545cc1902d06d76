#include "company_layout.h"

#include <cctype>
#include <iterator>

#include "dialect.h"

namespace ovrin::sdo::layout {

namespace {
using db::ColumnType;

constexpr Column kSetup[] = {
    {.name = "id", .type = ColumnType::Key, .not_null = false, .check = "id = 1"},
    {.name = "company_name", .type = ColumnType::Text},
    {.name = "data_version", .type = ColumnType::Text},
    {.name = "stock_qtydp", .type = ColumnType::Int},
    {.name = "stock_unitdp", .type = ColumnType::Int},
    {.name = "allow_negative_stock", .type = ColumnType::Int, .default_value = "0"},
    {.name = "sales_department", .type = ColumnType::Int, .default_value = "0"},
    {.name = "sales_nominal", .type = ColumnType::Text, .default_value = "'4000'"},
    {.name = "sales_taxcode", .type = ColumnType::Int, .default_value = "1"},
    {.name = "base_currency", .type = ColumnType::Int, .default_value = "0"},
    // The company's own counter of adjustment-in numbers: the AI number it recorded last (not
    // the highest: numbers wrap after 999999).
    {.name = "last_adjustment_in", .type = ColumnType::BigInt, .default_value = "0", .since = 4},
    // The rule by which sales prices follow the cost at receipt, as its text ("" for none).
    {.name = "price_rule", .type = ColumnType::Text, .default_value = "''", .since = 6},
};

constexpr Column kUsers[] = {
    {.name = "id", .type = ColumnType::AutoKey, .not_null = false},
    {.name = "name",
     .type = ColumnType::Text,
     .compare = Compare::Name,
     .name_index = "users_name"},
    {.name = "password_hash", .type = ColumnType::Text},
};

constexpr Column kStock[] = {
    {.name = "id", .type = ColumnType::AutoKey, .not_null = false},
    {.name = "stock_code",
     .type = ColumnType::Text,
     .compare = Compare::Name,
     .name_index = "stock_code"},
    {.name = "description", .type = ColumnType::Text, .default_value = "''"},
    {.name = "sales_price", .type = ColumnType::Real, .default_value = "0"},
    {.name = "last_purchase_price", .type = ColumnType::Real, .default_value = "0"},
    {.name = "custom_1", .type = ColumnType::Text, .default_value = "''"},
    {.name = "custom_2", .type = ColumnType::Text, .default_value = "''"},
    {.name = "custom_3", .type = ColumnType::Text, .default_value = "''"},
    {.name = "web_publish", .type = ColumnType::BigInt, .default_value = "0"},
    {.name = "qty_in_stock", .type = ColumnType::Real, .default_value = "0"},
};

constexpr Column kStockTran[] = {
    {.name = "id", .type = ColumnType::AutoKey, .not_null = false},
    {.name = "stock_id", .type = ColumnType::BigInt, .references = "stock(id)"},
    {.name = "stock_code", .type = ColumnType::Text},
    {.name = "type", .type = ColumnType::Int},
    {.name = "date", .type = ColumnType::Text},
    // The reference numbering reads the highest reference in the same order on every backend.
    {.name = "reference",
     .type = ColumnType::Text,
     .default_value = "''",
     .compare = Compare::Bytewise},
    {.name = "details", .type = ColumnType::Text, .default_value = "''"},
    {.name = "quantity", .type = ColumnType::Real},
    {.name = "cost_price", .type = ColumnType::Real, .default_value = "0"},
    {.name = "posted_by", .type = ColumnType::Text},
    {.name = "posted_at", .type = ColumnType::Text},
    // The sales price an item set, and the product's two prices as the posting found them, so a
    // posting can be undone with the prices it replaced; NULL where not known.
    {.name = "sales_price", .type = ColumnType::Real, .not_null = false, .since = 3},
    {.name = "prior_sales_price", .type = ColumnType::Real, .not_null = false, .since = 3},
    {.name = "prior_last_purchase_price", .type = ColumnType::Real, .not_null = false, .since = 3},
    // The total the line was posted with; the unique key a batch line is marked with; on an
    // adjustment in, the row that reversed it.
    {.name = "total_cost", .type = ColumnType::Real, .not_null = false, .since = 4},
    {.name = "posting_key", .type = ColumnType::Text, .not_null = false, .since = 4},
    {.name = "reversed_by", .type = ColumnType::BigInt, .not_null = false, .since = 4},
    // The lot and expiry date a scanned box gave its line.
    {.name = "lot", .type = ColumnType::Text, .not_null = false, .since = 5},
    {.name = "expiry", .type = ColumnType::Text, .not_null = false, .since = 5},
};

// The barcodes on the products' boxes: any number a product, each of one product, its letters
// compared as codes are (the search box types them in upper case).
constexpr Column kBarcode[] = {
    {.name = "id", .type = ColumnType::AutoKey, .not_null = false, .since = 5},
    {.name = "stock_id", .type = ColumnType::BigInt, .references = "stock(id)", .since = 5},
    {.name = "barcode",
     .type = ColumnType::Text,
     .compare = Compare::Name,
     .name_index = "barcode_name",
     .since = 5},
    // How many units the barcode's box holds: a case of 12, 12.
    {.name = "pack_qty",
     .type = ColumnType::BigInt,
     .default_value = "1",
     .check = "pack_qty >= 1",
     .since = 6},
};

constexpr Table kTables[] = {
    {.name = "setup", .columns = kSetup},
    {.name = "users", .columns = kUsers},
    {.name = "stock", .columns = kStock},
    {.name = "stock_tran", .columns = kStockTran},
    {.name = "barcode", .columns = kBarcode, .since = 5},
};

constexpr Index kIndexes[] = {
    {.name = "stock_tran_stock", .table = "stock_tran", .column = "stock_id"},
    // The reference numbering finds the highest reference through it.
    {.name = "stock_tran_reference", .table = "stock_tran", .column = "reference", .since = 2},
    // Today's lines are found by date.
    {.name = "stock_tran_date", .table = "stock_tran", .column = "date", .since = 3},
    {.name = "stock_tran_posting_key",
     .table = "stock_tran",
     .column = "posting_key",
     .unique = true,
     .since = 4},
    {.name = "barcode_stock", .table = "barcode", .column = "stock_id", .since = 5},
};

// What a version does besides adding tables, columns and indexes: the data it fills in.
std::string DataOf(const db::Dialect& dialect, int version) {
    // The counter is taken from the AI number recorded last, and each adjustment in that an
    // older reversal reversed is matched to it by the reversal's DETAILS.
    if (version == 4) return dialect::CountOnFromOlderAdjustments(dialect);
    return {};
}

std::string ColumnText(const db::Dialect& dialect, const Column& column) {
    std::string text = std::string(column.name) + " " + std::string(dialect.TypeOf(column.type));
    if (column.compare == Compare::Bytewise) text += dialect.BytewiseCollation();
    if (column.not_null) text += " NOT NULL";
    if (column.compare == Compare::Name && !dialect.NamesUniqueByIndex()) {
        text += " UNIQUE" + std::string(dialect.NameCollation());
    }
    if (!column.default_value.empty()) text += " DEFAULT " + std::string(column.default_value);
    if (!column.check.empty()) text += " CHECK (" + std::string(column.check) + ")";
    if (!column.references.empty()) text += " REFERENCES " + std::string(column.references);
    return text;
}

std::string NameIndexText(const db::Dialect& dialect, const Table& table, const Column& column) {
    if (column.compare != Compare::Name || !dialect.NamesUniqueByIndex()) return {};
    return "CREATE UNIQUE INDEX " + std::string(column.name_index) + " ON " +
           std::string(table.name) + " (" + dialect.NameKey(column.name) + ");\n";
}

std::string CreateTable(const db::Dialect& dialect, const Table& table, int version) {
    std::string text = "CREATE TABLE " + std::string(table.name) + "(";
    std::string indexes;
    const char* separator = "\n    ";
    for (const Column& column : table.columns) {
        if (column.since > version) continue;
        text += separator + ColumnText(dialect, column);
        separator = ",\n    ";
        indexes += NameIndexText(dialect, table, column);
    }
    return text + ");\n" + indexes;
}

// added: an index on a table that was already there, which an older build may have made too.
std::string CreateIndex(const Index& index, bool added) {
    return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
           (added ? "IF NOT EXISTS " : "") + std::string(index.name) + " ON " +
           std::string(index.table) + "(" + std::string(index.column) + ");\n";
}

int SinceOf(std::string_view table) {
    for (const Table& one : kTables) {
        if (one.name == table) return one.since;
    }
    return 1;
}
}  // namespace

std::span<const Table> Tables() {
    return kTables;
}

std::string CreateTables(const db::Dialect& dialect, int version) {
    std::string text;
    for (const Table& table : kTables) {
        if (table.since <= version) text += CreateTable(dialect, table, version);
    }
    for (const Index& index : kIndexes) {
        if (index.since <= version) text += CreateIndex(index, false);
    }
    return text + dialect.NewLayoutVersion(version);
}

std::string UpgradeTo(const db::Dialect& dialect, int version) {
    std::string text;
    for (const Table& table : kTables) {
        if (table.since == version) {
            text += CreateTable(dialect, table, version);
            continue;
        }
        if (table.since > version) continue;
        // A name column comes with its table: no backend adds a unique column to rows.
        for (const Column& column : table.columns) {
            if (column.since == version) {
                text += "ALTER TABLE " + std::string(table.name) + " ADD COLUMN " +
                        ColumnText(dialect, column) + ";\n";
            }
        }
    }
    for (const Index& index : kIndexes) {
        if (index.since == version) text += CreateIndex(index, SinceOf(index.table) < version);
    }
    return text + DataOf(dialect, version) + dialect.SetLayoutVersion(version);
}

char KindOf(const Column& column) {
    const char kind = column.type == db::ColumnType::Text   ? 't'
                      : column.type == db::ColumnType::Real ? 'r'
                                                            : 'i';
    return column.not_null || column.type == db::ColumnType::Key ||
                   column.type == db::ColumnType::AutoKey
               ? kind
               : static_cast<char>(std::toupper(kind));
}

}  // namespace ovrin::sdo::layout
