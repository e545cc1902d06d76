/*
 * Reads and changes a product's barcodes and the units each barcode's box holds. Changes by folder
 * open the company for writing and run inside one transaction through InCompany; InsertBarcode
 * does the same work inside a caller's transaction. Owner lookups try the packs layout first and
 * fall back to one unit per barcode on an older local file. Reads choose their query from
 * BarcodesHeld, so a company opened only to read is read in whatever layout it has.
 */
#include "product_barcodes.h"

#include "platform/db/query_each.h"

#include <functional>

#include "ascii_case.h"
#include "company_store.h"
#include "platform/base/blanks.h"
#include "platform/sdo/gtin.h"

namespace ovrin::sdo {

std::optional<std::int64_t> PackQuantity(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) return std::nullopt;
    // At most eight digits and no sign, so the value fits before the range check. For example, "
    // 012 " becomes 12, while "+5" and "123456789" are refused.
    if (text.size() > 8 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t pack = 0;
    for (char digit : text)
        pack = pack * 10 + (digit - '0');
    // Zero is refused, so "00000000" gives no quantity.
    if (pack < 1 || pack > kHighestPackQuantity) return std::nullopt;
    return pack;
}

namespace {
// The query of a barcode's owner and its box; a company file of the layout before packs, opened
// only to read, holds units alone.
Result<std::string> OwnerQuery(db::Database& db) {
    const std::string from = " FROM barcode b JOIN stock s ON s.id = b.stock_id WHERE " +
                             db.dialect().SameName("b.barcode", 1);
    std::string sql = "SELECT s.stock_code, b.pack_qty" + from;
    Result<db::Statement> query = db.Prepare(sql);
    // Only the preparing is tested here; the caller runs the returned text.
    if (query) return sql;
    // A server is never given the older query, so its failure is returned as it is.
    if (!db.IsLocalFile()) return Error{query.error()};
    // The constant 1 makes each barcode of an older local file report a box of one unit.
    sql = "SELECT s.stock_code, 1" + from;
    if (Result<db::Statement> old = db.Prepare(sql); !old) return Error{old.error()};
    return sql;
}
}  // namespace

Result<BarcodeOwnerOf> BarcodeOwner(db::Database& db, const std::string& barcode) {
    Result<std::vector<BarcodeOwnerOf>> owners = BarcodeOwners(db, {barcode});
    if (!owners) return Error{owners.error()};
    // BarcodeOwners returns one entry for each input, so the single-barcode call always has a
    // front.
    return owners->front();
}

Result<std::vector<BarcodeOwnerOf>> BarcodeOwners(db::Database& db,
                                                  const std::vector<std::string>& barcodes) {
    // With no barcodes there is nothing to ask, and no query is prepared.
    if (barcodes.empty()) return std::vector<BarcodeOwnerOf>{};
    Result<std::string> sql = OwnerQuery(db);
    if (!sql) return Error{sql.error()};
    // Each default entry has an empty stock_code and pack 1, which is how a barcode that no
    // product has is reported.
    std::vector<BarcodeOwnerOf> owners(barcodes.size());
    Status asked =
        db::QueryEach(db, sql.value(), barcodes, [&](std::size_t i, const db::Statement* row) {
            // The callback gets the barcode's index and either a row or null, so results land in
            // input order.
            if (row) owners[i] = BarcodeOwnerOf{std::string(row->ColumnText(0)), row->ColumnInt(1)};
        });
    if (!asked) return Error{asked.error()};
    return owners;
}

namespace {

Result<std::int64_t> ProductId(db::Database& db, const std::string& stock_code) {
    Result<db::Statement> query =
        db.Prepare("SELECT id FROM stock WHERE " + db.dialect().SameName("stock_code", 1));
    if (!query) return Error{query.error()};
    query->Bind(1, stock_code);
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    // A missing product is an error naming the code as the user gave it.
    if (!row.value()) return Error{"there is no product " + stock_code};
    return query->ColumnInt(0);
}

// Runs change in one write transaction of the company in folder.
Status InCompany(const std::filesystem::path& folder,
                 const std::function<Status(db::Database&)>& change) {
    Result<std::unique_ptr<db::Database>> opened = OpenCompany(folder, Access::Write);
    if (!opened) return Error{opened.error()};
    db::Database& db = *opened.value();
    Result<db::Transaction> transaction = db::Transaction::Begin(db);
    if (!transaction) return CompanyWriteError(folder, db, transaction.error());
    // A failed change returns before Commit, so none of its writes are committed.
    if (Status changed = change(db); !changed) return changed;
    Status committed = transaction->Commit();
    if (!committed) return CompanyWriteError(folder, db, committed.error());
    return {};
}
}  // namespace

Status InsertBarcode(db::Database& db, std::int64_t stock_id, const std::string& barcode,
                     std::int64_t pack) {
    // The owner check runs in the same transaction as the insert. For example, if "ABC1" belongs
    // to product P7, adding it to any product fails with "the barcode ABC1 belongs to P7".
    Result<BarcodeOwnerOf> owner = BarcodeOwner(db, barcode);
    if (!owner) return Error{owner.error()};
    if (!owner->stock_code.empty())
        return Error{"the barcode " + barcode + " belongs to " + owner->stock_code};
    Result<db::Statement> insert =
        db.Prepare("INSERT INTO barcode(stock_id, barcode, pack_qty) VALUES (?1, ?2, ?3)");
    if (!insert) return Error{insert.error()};
    insert->Bind(1, stock_id).Bind(2, barcode).Bind(3, pack);
    return insert->Run();
}

Status AddBarcode(const std::filesystem::path& folder, const std::string& stock_code,
                  const std::string& barcode, std::int64_t pack) {
    // The barcode's form and the pack range are checked before the company is opened, so bad input
    // never starts a write transaction.
    Result<std::string> stored = sdo::StoredBarcode(barcode);
    if (!stored) return Error{stored.error()};
    if (pack < 1 || pack > kHighestPackQuantity) {
        return Error{"a box holds from 1 to " + std::to_string(kHighestPackQuantity) + " units"};
    }
    return InCompany(folder, [&](db::Database& db) -> Status {
        Result<std::int64_t> product = ProductId(db, stock_code);
        if (!product) return Error{product.error()};
        return InsertBarcode(db, product.value(), stored.value(), pack);
    });
}

Status RemoveBarcode(const std::filesystem::path& folder, const std::string& stock_code,
                     const std::string& barcode) {
    // A GTIN is found in any of its lengths; a code the company could not hold is simply absent.
    Result<std::string> stored = sdo::StoredBarcode(barcode);
    // A code StoredBarcode refuses is searched for as typed; it cannot be among the stored
    // barcodes, so the "has no barcode" error follows.
    std::string wanted = stored ? stored.value() : barcode;
    return InCompany(folder, [&](db::Database& db) -> Status {
        Result<std::int64_t> product = ProductId(db, stock_code);
        if (!product) return Error{product.error()};
        Result<std::vector<ProductBarcode>> has =
            ReadBarcodes(db, BarcodeLayout::Packs, product.value());
        if (!has) return Error{has.error()};
        bool found = false;
        for (const ProductBarcode& one : has.value())
            found = found || SameIgnoringCase(one.barcode, wanted);
        // The existence check ignores case, so removing "abc1" finds a stored "ABC1". The delete
        // then matches by the dialect's SameName.
        if (!found) return Error{stock_code + " has no barcode " + barcode};
        Result<db::Statement> remove = db.Prepare("DELETE FROM barcode WHERE stock_id = ?1 AND " +
                                                  db.dialect().SameName("barcode", 2));
        if (!remove) return Error{remove.error()};
        remove->Bind(1, product.value()).Bind(2, wanted);
        return remove->Run();
    });
}

Result<BarcodeLayout> BarcodesHeld(db::Database& db) {
    // The layouts that brought barcodes, then their pack quantities.
    constexpr std::int64_t kFirstWithBarcodes = 5;
    constexpr std::int64_t kFirstWithPacks = 6;
    Result<std::int64_t> layout = db::QueryInt(db, db.dialect().LayoutVersionQuery());
    if (!layout) return Error{layout.error()};
    // For example, layout version 5 gives Units, 6 or higher gives Packs, and 4 or lower gives
    // None.
    if (layout.value() >= kFirstWithPacks) return BarcodeLayout::Packs;
    return layout.value() >= kFirstWithBarcodes ? BarcodeLayout::Units : BarcodeLayout::None;
}

Result<std::vector<ProductBarcode>> ReadBarcodes(db::Database& db, BarcodeLayout layout,
                                                 std::int64_t stock_id) {
    // A layout without barcodes reads as an empty list rather than querying a missing table.
    if (layout == BarcodeLayout::None) return std::vector<ProductBarcode>{};
    // One product's through the index on its id; an "or" here would read the whole table.
    const std::string all = std::string("SELECT s.stock_code, b.barcode, ") +
                            (layout == BarcodeLayout::Packs ? "b.pack_qty" : "1") +
                            " FROM barcode b JOIN stock s ON s.id = b.stock_id";
    // A stock_id of 0 means every product, ordered by product id and then barcode id. Any other
    // value reads one product's barcodes in the order they were added.
    Result<db::Statement> query = stock_id == 0
                                      ? db.Prepare(all + " ORDER BY s.id, b.id")
                                      : db.Prepare(all + " WHERE b.stock_id = ?1 ORDER BY b.id");
    if (!query) return Error{query.error()};
    if (stock_id != 0) query->Bind(1, stock_id);
    std::vector<ProductBarcode> barcodes;
    for (;;) {
        Result<bool> row = query->Step();
        if (!row) return Error{row.error()};
        if (!row.value()) break;
        barcodes.push_back({std::string(query->ColumnText(0)), std::string(query->ColumnText(1)),
                            query->ColumnInt(2)});
    }
    return barcodes;
}

Result<std::vector<ProductBarcode>> ListBarcodes(const std::filesystem::path& folder,
                                                 const std::string& stock_code) {
    Result<std::unique_ptr<db::Database>> opened = OpenCompany(folder, Access::Read);
    if (!opened) return Error{opened.error()};
    db::Database& db = *opened.value();
    std::int64_t stock_id = 0;
    // The product is looked up before the layout, so an unknown code is an error even on a company
    // with no barcodes.
    if (!stock_code.empty()) {
        Result<std::int64_t> product = ProductId(db, stock_code);
        if (!product) return Error{product.error()};
        stock_id = product.value();
    }
    // A company of an older layout, opened to read, is not upgraded: it has none, or no packs.
    Result<BarcodeLayout> layout = BarcodesHeld(db);
    if (!layout) return Error{layout.error()};
    return ReadBarcodes(db, layout.value(), stock_id);
}

}  // namespace ovrin::sdo
