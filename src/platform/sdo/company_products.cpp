/*
 * Adds products to a company in one transaction. WithProductInsert opens the company for change,
 * begins a transaction and runs an optional read. It then streams rows into stock through a bulk
 * insert, which the caller's fill function feeds through AddRow. AddRow queues each row's barcodes
 * with the row's position. Once the rows finish, AddBarcodes loads the barcodes into a session
 * table, refuses the whole addition when one is already taken, and otherwise inserts them against
 * the new stock ids. AddProducts and AddProductsNumberedOn are the two entry points, and both put
 * a failed row's stock code in front of its message.
 */
#include "company_products.h"

#include "company_file.h"
#include "company_store.h"
#include "product_insert.h"

namespace ovrin::sdo {

namespace {
// AddRow writes its values in exactly this column order, so the two must change together.
constexpr const char* kProductColumns =
    "stock_code, description, sales_price, last_purchase_price, custom_1, custom_2, custom_3,"
    " web_publish, qty_in_stock";

// The first barcode, by product row, that another product already has (in the company or
// earlier in the same rows): its row and why it is refused.
Result<std::optional<std::pair<std::size_t, std::string>>> FirstTakenBarcode(db::Database& db) {
    const db::Dialect& dialect = db.dialect();
    // Conflicts come from two places: a loaded barcode that matches one already in the company,
    // and one that matches a barcode loaded earlier (smaller load_order) in the same addition.
    // ORDER BY 1 takes the lowest product row, so the first offending row in input order is named.
    Result<db::Statement> taken = db.Prepare(
        "SELECT l.product_row, l.barcode, s.stock_code FROM barcode_load l JOIN barcode b ON " +
        dialect.SameNames("b.barcode", "l.barcode") +
        " JOIN stock s ON s.id = b.stock_id UNION ALL SELECT l.product_row, l.barcode,"
        " o.stock_code FROM barcode_load l JOIN barcode_load o ON " +
        dialect.SameNames("o.barcode", "l.barcode") +
        " AND o.load_order < l.load_order ORDER BY 1 LIMIT 1");
    if (!taken) return Error{taken.error()};
    Result<bool> row = taken->Step();
    if (!row) return Error{row.error()};
    // No conflicting barcode gives an empty optional, which AddBarcodes reads as leave to insert.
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
    const db::Dialect& dialect = db.dialect();
    // Made inside the caller's transaction: a failure rolls it back with the rest.
    Status made = db.Exec(std::string("CREATE TEMP TABLE barcode_load(load_order bigint NOT NULL,"
                                      " product_row bigint NOT NULL, stock_code text NOT NULL,"
                                      " pack_qty bigint NOT NULL, barcode text") +
                          std::string(dialect.NameCollation()) + " NOT NULL)");
    if (!made) return made;
    // load_order is the barcode's position in the list and product_row is the index AddRow
    // recorded. Conflicts are reported by row, and the inserts keep input order.
    Result<std::unique_ptr<db::BulkInsert>> load = db.BeginBulkInsert(
        "barcode_load", "load_order, product_row, stock_code, pack_qty, barcode");
    if (!load) return Error{load.error()};
    for (std::size_t i = 0; i < barcodes.size(); ++i) {
        const PendingBarcode& pending = barcodes[i];
        (*load)->Int(static_cast<std::int64_t>(i));
        (*load)->Int(static_cast<std::int64_t>(pending.row));
        (*load)->Text(pending.stock_code);
        (*load)->Int(pending.pack);
        (*load)->Text(pending.barcode);
        if (Status added = (*load)->EndRow(); !added) return added;
    }
    if (Status loaded = (*load)->Finish(); !loaded) return loaded;
    // The index is built after loading, on the same name key the joins compare by.
    if (Status indexed = db.Exec("CREATE INDEX barcode_load_barcode ON barcode_load(" +
                                 dialect.NameKey("barcode") + ")");
        !indexed) {
        return indexed;
    }
    auto taken = FirstTakenBarcode(db);
    if (!taken) return Error{taken.error()};
    // A conflict sets refused_row for the caller and fails with the message, such as "the barcode
    // 501 belongs to A1".
    if (taken.value()) {
        refused_row = taken.value()->first;
        return Error{taken.value()->second};
    }
    // In the order given, so they are listed as they came.
    if (Status added = db.Exec(
            "INSERT INTO barcode(stock_id, barcode, pack_qty) SELECT s.id, l.barcode, l.pack_qty"
            " FROM barcode_load l JOIN stock s ON s.stock_code = l.stock_code"
            " ORDER BY l.load_order");
        !added) {
        return added;
    }
    // The table is dropped so that a later addition in the same session can create it again;
    // CREATE has no IF NOT EXISTS.
    return db.Exec("DROP TABLE barcode_load");
}

}  // namespace

// insert.added is both this row's index and the product_row each of its barcodes carries, so a
// refused barcode points back at the row that brought it.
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
    for (std::size_t i = 0; i < row.barcodes.size(); ++i) {
        // A barcode without a matching pack count gets a pack of 1: barcodes {A, B, C} with packs
        // {12} give 12, 1, 1.
        insert.barcodes.push_back({insert.added, row.stock_code, row.barcodes[i],
                                   i < row.packs.size() ? row.packs[i] : 1});
    }
    // The count goes up only after EndRow succeeds.
    ++insert.added;
    return {};
}

Status WithProductInsert(const std::filesystem::path& folder,
                         const std::function<Status(db::Database&, ProductInsert&)>& fill,
                         std::optional<std::size_t>* failed_row,
                         const std::function<Status(db::Database&)>& before) {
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
        // The insert starts with no queued barcodes and no rows added.
        ProductInsert insert{**rows, {}, 0};
        filled = fill(db, insert);
        if (filled) filled = (*rows)->Finish();
        // After a failure of fill or Finish, the bulk insert's own failed row is taken.
        // AddBarcodes sets the row itself when a barcode is refused.
        if (!filled) refused_row = (*rows)->FailedRow();
        if (filled && !insert.barcodes.empty()) {
            filled = AddBarcodes(db, insert.barcodes, refused_row);
        }
    }
    // A full disk, a read-only file or damage met on the way is told as such, not as a row's fault.
    if (!filled && LastStorageProblem(db) != StorageProblem::Other) {
        return CompanyWriteError(folder, db, filled.error());
    }
    // A row-level failure returns before Commit. The row index is reported only when the caller
    // asked for it.
    if (!filled) {
        if (failed_row) *failed_row = refused_row;
        return filled;
    }
    Status committed = transaction->Commit();
    if (!committed) return CompanyWriteError(folder, db, committed.error());
    return {};
}

// AddRow numbers rows from 0 in list order, so a failed index is also a position in rows.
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
    // The index is checked against rows.size() before it is used. Within range, the message is
    // prefixed with that row's stock code, as in "B7: the barcode ...".
    if (!added && failed && *failed < rows.size()) {
        return Error{rows[*failed].stock_code + ": " + added.error()};
    }
    return added;
}

Status AddProductsNumberedOn(
    const std::filesystem::path& folder,
    const std::function<Status(std::size_t next_number, const ProductSink& add)>& make) {
    std::size_t next = 0;
    // This runs inside the transaction, before the bulk insert begins. The next number is one past
    // the highest stock id: 42 when the highest is 41, or 1 on an empty stock table through
    // coalesce.
    auto first_number = [&](db::Database& db) -> Status {
        Result<std::int64_t> last = db::QueryInt(db, "SELECT coalesce(max(id), 0) FROM stock");
        if (!last) return Error{last.error()};
        next = static_cast<std::size_t>(last.value()) + 1;
        return {};
    };
    auto fill = [&](db::Database&, ProductInsert& insert) -> Status {
        // make gets the first number and a sink. Because no row index is asked for here, each
        // failure is prefixed with its stock code instead.
        return make(next, [&](const ProductRow& row) -> Status {
            Status added = AddRow(insert, row);
            if (!added) return Error{row.stock_code + ": " + added.error()};
            return {};
        });
    };
    return WithProductInsert(folder, fill, nullptr, first_number);
}

}  // namespace ovrin::sdo
