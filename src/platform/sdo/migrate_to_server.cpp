/*
 * Moves a file-based company to a database server. MigrateToServer checks the folder and server
 * settings, opens the company for moving, and copies every layout table into an empty server
 * database inside one transaction. It then renames the setup file aside and writes a server
 * company file in its place. The transaction commits last. A failure before the commit leaves
 * nothing committed on the server, and a failure after the rename tries to put the old setup file
 * back.
 */
#include "migrate_to_server.h"

#include <cctype>
#include <system_error>
#include <vector>

#include "company_file.h"
#include "company_layout.h"
#include "company_store.h"
#include "platform/base/whole_file.h"
#include "platform/db/database.h"
#include "server_company.h"

namespace ovrin::sdo {

namespace {
// Copies every row of the table, its columns by their kinds.
Status CopyTable(db::Database& from, db::Database& to, const layout::Table& table) {
    std::string columns;
    std::string kinds;
    // columns and kinds are built in the same order, so kinds[i] describes column i of the SELECT
    // and of the bulk insert.
    for (const layout::Column& column : table.columns) {
        columns += (columns.empty() ? "" : ", ") + std::string(column.name);
        kinds += layout::KindOf(column);
    }
    const std::string name(table.name);
    Result<db::Statement> rows =
        from.Prepare("SELECT " + columns + " FROM " + name + " ORDER BY id");
    if (!rows) return Error{rows.error()};
    Result<std::unique_ptr<db::BulkInsert>> insert = to.BeginBulkInsert(name, columns);
    if (!insert) return Error{insert.error()};
    db::BulkInsert& copy = **insert;
    for (;;) {
        Result<bool> row = rows->Step();
        if (!row) return Error{row.error()};
        if (!row.value()) break;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            int column = static_cast<int>(i);
            char kind = kinds[i];
            // Only an uppercase kind is checked for NULL. 't' and 'T' are copied as text, 'r' and
            // 'R' as doubles, and any other kind as integers.
            if (std::isupper(static_cast<unsigned char>(kind)) && rows->ColumnIsNull(column)) {
                copy.Null();
            } else if (kind == 't' || kind == 'T') {
                copy.Text(rows->ColumnText(column));
            } else if (kind == 'r' || kind == 'R') {
                copy.Number(rows->ColumnDouble(column));
            } else {
                copy.Int(rows->ColumnInt(column));
            }
        }
        Status copied = copy.EndRow();
        // Errors carry the table's name, so a failure shows which table stopped the copy.
        if (!copied) return Error{name + ": " + copied.error()};
    }
    Status copied = copy.Finish();
    if (!copied) return Error{name + ": " + copied.error()};
    // The server numbers new rows on after the copied ones.
    if (table.columns.front().type != db::ColumnType::AutoKey) return {};
    // With false, the sequence's next value is exactly the one set. If max(id) is 40, the next
    // server row gets 41; an empty table starts at 1.
    return to.Exec("SELECT setval(pg_get_serial_sequence('" + name +
                   "', 'id'), coalesce(max(id), 0) + 1, false) FROM " + name);
}
}  // namespace

Status MigrateToServer(const std::filesystem::path& folder, const std::string& server) {
    const std::string refused = "Could not move " + folder.string() + " to the server: ";
    if (IsServerCompany(folder)) return Error{refused + "the company is on a server already"};
    std::filesystem::path moved = folder / kMovedSetupFileName;
    std::error_code error;
    // An existing file of that name would be replaced by the rename below, so the move is refused.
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
    // copied stops the loop at the first failure, so later tables are not attempted once the
    // creation or a copy fails.
    Status copied = CreateServerTables(**target);
    for (const layout::Table& table : layout::Tables()) {
        if (copied) copied = CopyTable(**source, **target, table);
    }
    if (!copied) return Error{refused + copied.error()};
    // The source is closed before its setup file is renamed.
    source.value().reset();

    const std::filesystem::path setup = SetupFileOf(folder);
    std::filesystem::rename(setup, moved, error);
    if (error) return Error{refused + setup.string() + " could not be renamed: " + error.message()};
    // Errors are ignored, so put_back tries the rename once and then leaves things as they are.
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
    // The commit comes after the new setup file is written; if it fails, the old setup file is put
    // back.
    Status committed = transaction->Commit();
    if (!committed) {
        put_back();
        return Error{refused + committed.error()};
    }
    return {};
}

}  // namespace ovrin::sdo
