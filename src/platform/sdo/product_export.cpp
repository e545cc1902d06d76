/*
 * Writes a company's products or stock transactions as CSV, with CRLF line ends, read-only.
 * WriteQueryCsv writes the header, then one line per result row in id order. Each column's flag
 * chooses between a number formatted through Value, the type the importer parses figures with, and
 * a text field formatted by CsvField.
 */
#include "company_file.h"
#include "company_products.h"
#include "company_store.h"
#include "csv.h"
#include "value.h"

namespace ovrin::sdo {

namespace {
std::string NumberText(double number) {
    return Value(number).ToText();
}

// numeric needs a flag for each column of the query. The header goes out before any row, so a
// failed step leaves partial output in out.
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
    // The stream is checked only once, after the last row.
    if (!out) return Error{"The output could not be written"};
    return {};
}
}  // namespace

Status WriteProductsCsv(const std::filesystem::path& folder, std::ostream& out) {
    // These headers are names ProductCsvReader accepts, so the file can be read back, though
    // without barcodes. There are nine flags for the nine columns.
    return WriteQueryCsv(
        folder,
        "STOCK_CODE,DESCRIPTION,SALES_PRICE,LAST_PURCHASE_PRICE,CUSTOM_1,CUSTOM_2,CUSTOM_3,"
        "WEB_PUBLISH,QTY_IN_STOCK",
        "SELECT stock_code, description, sales_price, last_purchase_price, custom_1, custom_2,"
        " custom_3, web_publish, qty_in_stock FROM stock ORDER BY id",
        out, {false, false, true, true, false, false, false, true, true});
}

Status WriteTransactionsCsv(const std::filesystem::path& folder, std::ostream& out) {
    // coalesce turns a null lot or expiry into an empty field. TYPE, QUANTITY and COST_PRICE are
    // written as numbers.
    return WriteQueryCsv(
        folder,
        "STOCK_CODE,TYPE,DATE,REFERENCE,DETAILS,QUANTITY,COST_PRICE,POSTED_BY,POSTED_AT,LOT,EXPIRY",
        "SELECT stock_code, type, date, reference, details, quantity, cost_price, posted_by,"
        " posted_at, coalesce(lot, ''), coalesce(expiry, '') FROM stock_tran ORDER BY id",
        out, {false, true, false, false, false, true, true, false, false, false, false});
}

}  // namespace ovrin::sdo
