#include "migrate_to_server.h"

#include <system_error>
#include <vector>

#include "company_file.h"
#include "company_store.h"
#include "platform/base/whole_file.h"
#include "platform/db/database.h"
#include "server_company.h"

namespace ovrin::sdo {

namespace {
// The copied tables, parents first, with each column's kind: t text, r real, n real or NULL,
// i whole number, T text or NULL, I whole number or NULL.
struct Table {
    const char* name;
    const char* columns;
    const char* kinds;
    bool identity;  // has an id the server numbers: its counter continues after the copied ids
};
constexpr Table kTables[] = {
    {"setup",
     "id, company_name, data_version, stock_qtydp, stock_unitdp, allow_negative_stock,"
     " sales_department, sales_nominal, sales_taxcode, base_currency, last_adjustment_in,"
     " price_rule",
     "ittiiiitiiit", false},
    {"users", "id, name, password_hash", "itt", true},
    {"stock",
     "id, stock_code, description, sales_price, last_purchase_price, custom_1, custom_2,"
     " custom_3, web_publish, qty_in_stock",
     "ittrrtttir", true},
    {"stock_tran",
     "id, stock_id, stock_code, type, date, reference, details, quantity, cost_price, posted_by,"
     " posted_at, sales_price, prior_sales_price, prior_last_purchase_price, total_cost,"
     " posting_key, reversed_by, lot, expiry",
     "iititttrrttnnnnTITT", true},
    {"barcode", "id, stock_id, barcode, pack_qty", "iiti", true},
};

Status CopyTable(db::Database& from, db::Database& to, const Table& table) {
    std::string kinds = table.kinds;
    Result<db::Statement> rows = from.Prepare(std::string("SELECT ") + table.columns + " FROM " +
                                              table.name + " ORDER BY id");
    if (!rows) return Error{rows.error()};
    Result<std::unique_ptr<db::BulkInsert>> insert = to.BeginBulkInsert(table.name, table.columns);
    if (!insert) return Error{insert.error()};
    db::BulkInsert& copy = **insert;
    for (;;) {
        Result<bool> row = rows->Step();
        if (!row) return Error{row.error()};
        if (!row.value()) break;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            int column = static_cast<int>(i);
            char kind = kinds[i];
            if ((kind == 'n' || kind == 'T' || kind == 'I') && rows->ColumnIsNull(column)) {
                copy.Null();
            } else if (kind == 't' || kind == 'T') {
                copy.Text(rows->ColumnText(column));
            } else if (kind == 'r' || kind == 'n') {
                copy.Number(rows->ColumnDouble(column));
            } else {
                copy.Int(rows->ColumnInt(column));
            }
        }
        Status copied = copy.EndRow();
        if (!copied) return Error{std::string(table.name) + ": " + copied.error()};
    }
    Status copied = copy.Finish();
    if (!copied) return Error{std::string(table.name) + ": " + copied.error()};
    if (!table.identity) return {};
    return to.Exec(std::string("SELECT setval(pg_get_serial_sequence('") + table.name +
                   "', 'id'), coalesce(max(id), 0) + 1, false) FROM " + table.name);
}
}  // namespace

Status MigrateToServer(const std::filesystem::path& folder, const std::string& server) {
    const std::string refused = "Could not move " + folder.string() + " to the server: ";
    if (IsServerCompany(folder)) return Error{refused + "the company is on a server already"};
    std::filesystem::path moved = folder / kMovedSetupFileName;
    std::error_code error;
    if (std::filesystem::exists(moved, error)) {
        return Error{refused + moved.string() + " is in the way"};
    }
    Result<pg::ServerSettings> settings = pg::ParseServerSettings(server);
    if (!settings) return Error{refused + settings.error()};

    Result<std::unique_ptr<db::Database>> source = OpenCompany(folder, Access::Move);
    if (!source) return Error{refused + source.error()};
    // Everything written so far goes into the file itself, so the kept file is whole alone.
    Status flushed = (*source)->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!flushed) return Error{refused + flushed.error()};

    Result<std::unique_ptr<db::Database>> target = ConnectToEmptyDatabase(settings.value());
    if (!target) return Error{refused + target.error()};
    Result<db::Transaction> transaction = db::Transaction::Begin(**target);
    if (!transaction) return Error{refused + transaction.error()};
    Status copied = CreateServerTables(**target);
    for (const Table& table : kTables) {
        if (copied) copied = CopyTable(**source, **target, table);
    }
    if (!copied) return Error{refused + copied.error()};
    source.value().reset();

    const std::filesystem::path setup = SetupFileOf(folder);
    std::filesystem::rename(setup, moved, error);
    if (error) return Error{refused + setup.string() + " could not be renamed: " + error.message()};
    auto put_back = [&] {
        std::error_code ignored;
        std::filesystem::rename(moved, setup, ignored);
    };
    Status written =
        WriteWholeFile(setup, ServerCompanyFileText(settings.value()), kSharedFileMode);
    if (!written) {
        put_back();
        return Error{refused + written.error()};
    }
    Status committed = transaction->Commit();
    if (!committed) {
        put_back();
        return Error{refused + committed.error()};
    }
    return {};
}

}  // namespace ovrin::sdo
