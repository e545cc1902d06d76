#include <gtest/gtest.h>

#include <string>

#include "company_fixture.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_database.h"
#include "platform/pg/pg_database.h"
#include "platform/sdo/company_layout.h"
#include "platform/sdo/server_company.h"

namespace ovrin::testing {
namespace {

using sdo::Access;

// Every row of a query, one line each, its columns joined by " | " (NULL as "-").
std::string Rows(db::Database& db, const std::string& query) {
    // A failed prepare fails the test and gives an empty text, so the layout comparison fails too
    // and shows what is missing.
    Result<db::Statement> rows = db.Prepare(query);
    EXPECT_TRUE(rows.ok()) << query << ": " << (rows ? "" : rows.error());
    if (!rows) return {};
    std::string text;
    // Step gives true for each row and false at the end; an error also ends the loop after failing
    // the test.
    for (;;) {
        Result<bool> row = rows->Step();
        EXPECT_TRUE(row.ok()) << query << ": " << (row ? "" : row.error());
        if (!row || !row.value()) break;
        for (int i = 0; i < rows->ColumnCount(); ++i) {
            text += i == 0 ? "" : " | ";
            // A row ("a", NULL) becomes "a | -", so a NULL default can be told apart from an
            // empty-string default, which is shown as ''.
            text += rows->ColumnIsNull(i) ? std::string("-") : std::string(rows->ColumnText(i));
        }
        text += "\n";
    }
    return text;
}

// What a company file's catalogue says of its tables: each column, index and constraint. The
// statements the tables were made with are left out, as an upgrade words them otherwise.
std::string FileLayout(db::Database& db) {
    std::string layout;
    const std::string tables =
        Rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // Walks the newline-ended names one line at a time: for "barcode\nsetup\n", at 0 finds end 7
    // ("barcode"), then at 8 finds "setup", then at reaches the size and the loop ends. No tables
    // means no loop.
    for (std::size_t at = 0, end; at < tables.size(); at = end + 1) {
        end = tables.find('\n', at);
        const std::string table = "'" + tables.substr(at, end - at) + "'";
        layout += "table " + table + "\n";
        // Columns in declaration order (cid), giving name, declared type, whether NOT NULL,
        // default text and primary-key position, as in "pack_qty | INTEGER | 1 | 1 | 0".
        layout +=
            Rows(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(" +
                         table + ") ORDER BY cid");
        // Each foreign key as its column, the table it refers to and that table's column, as in
        // "stock_id | stock | id".
        layout += Rows(
            db, "SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(" + table + ")");
        // index_xinfo also lists the rowid that every index carries; i.key keeps only the key
        // columns. Each index becomes its name, whether it is unique and its columns with
        // collations, as in "barcode_stock | 0 | stock_id BINARY", and automatic UNIQUE indexes
        // show up under their sqlite_autoindex names.
        layout += Rows(db,
                       "SELECT l.name, l.\"unique\", group_concat(i.name || ' ' || i.coll, ', ')"
                       " FROM pragma_index_list(" +
                           table +
                           ") l, pragma_index_xinfo(l.name) i"
                           " WHERE i.key GROUP BY l.name ORDER BY l.name");
    }
    // A check is told only by the statement; each is cut out of it.
    std::string statements =
        Rows(db, "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // Every CHECK in every table's statement is found, searching on from one past the last match,
    // and all are added after the last table in table-name order.
    for (std::size_t at = statements.find("CHECK"); at != std::string::npos;
         at = statements.find("CHECK", at + 1)) {
        // Takes from "CHECK" up to and including the first ')' after it, as in "CHECK (pack_qty >=
        // 1)".
        layout += statements.substr(at, statements.find(')', at) + 1 - at) + "\n";
    }
    return layout + Rows(db, "PRAGMA user_version") + Rows(db, "PRAGMA application_id");
}

// The same of a server company's tables.
std::string ServerLayout(db::Database& db) {
    // Unlike FileLayout there are no per-table headers: each column row starts with its table
    // name, and index and constraint definitions come as the server prints them. The
    // company_schema version comes last, as user_version does for a file.
    return Rows(db,
                "SELECT table_name, column_name, data_type, is_nullable, column_default,"
                " is_identity, collation_name FROM information_schema.columns"
                " WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position") +
           Rows(db,
                "SELECT indexname, indexdef FROM pg_indexes"
                " WHERE schemaname = current_schema() ORDER BY indexname") +
           Rows(db,
                "SELECT conrelid::regclass::text, conname, pg_get_constraintdef(oid)"
                " FROM pg_constraint WHERE connamespace = current_schema()::regnamespace"
                " ORDER BY 1, 2") +
           Rows(db, "SELECT version FROM company_schema");
}

// The layout every new company has had, as its catalogue tells it: a file's, and a server's.
constexpr const char* kFileLayout = R"(table 'barcode'
id | INTEGER | 0 | - | 1
stock_id | INTEGER | 1 | - | 0
barcode | TEXT | 1 | - | 0
pack_qty | INTEGER | 1 | 1 | 0
stock_id | stock | id
barcode_stock | 0 | stock_id BINARY
sqlite_autoindex_barcode_1 | 1 | barcode NOCASE
table 'setup'
id | INTEGER | 0 | - | 1
company_name | TEXT | 1 | - | 0
data_version | TEXT | 1 | - | 0
stock_qtydp | INTEGER | 1 | - | 0
stock_unitdp | INTEGER | 1 | - | 0
allow_negative_stock | INTEGER | 1 | 0 | 0
sales_department | INTEGER | 1 | 0 | 0
sales_nominal | TEXT | 1 | '4000' | 0
sales_taxcode | INTEGER | 1 | 1 | 0
base_currency | INTEGER | 1 | 0 | 0
last_adjustment_in | INTEGER | 1 | 0 | 0
price_rule | TEXT | 1 | '' | 0
table 'stock'
id | INTEGER | 0 | - | 1
stock_code | TEXT | 1 | - | 0
description | TEXT | 1 | '' | 0
sales_price | REAL | 1 | 0 | 0
last_purchase_price | REAL | 1 | 0 | 0
custom_1 | TEXT | 1 | '' | 0
custom_2 | TEXT | 1 | '' | 0
custom_3 | TEXT | 1 | '' | 0
web_publish | INTEGER | 1 | 0 | 0
qty_in_stock | REAL | 1 | 0 | 0
sqlite_autoindex_stock_1 | 1 | stock_code NOCASE
table 'stock_tran'
id | INTEGER | 0 | - | 1
stock_id | INTEGER | 1 | - | 0
stock_code | TEXT | 1 | - | 0
type | INTEGER | 1 | - | 0
date | TEXT | 1 | - | 0
reference | TEXT | 1 | '' | 0
details | TEXT | 1 | '' | 0
quantity | REAL | 1 | - | 0
cost_price | REAL | 1 | 0 | 0
posted_by | TEXT | 1 | - | 0
posted_at | TEXT | 1 | - | 0
sales_price | REAL | 0 | - | 0
prior_sales_price | REAL | 0 | - | 0
prior_last_purchase_price | REAL | 0 | - | 0
total_cost | REAL | 0 | - | 0
posting_key | TEXT | 0 | - | 0
reversed_by | INTEGER | 0 | - | 0
lot | TEXT | 0 | - | 0
expiry | TEXT | 0 | - | 0
stock_id | stock | id
stock_tran_date | 0 | date BINARY
stock_tran_posting_key | 1 | posting_key BINARY
stock_tran_reference | 0 | reference BINARY
stock_tran_stock | 0 | stock_id BINARY
table 'users'
id | INTEGER | 0 | - | 1
name | TEXT | 1 | - | 0
password_hash | TEXT | 1 | - | 0
sqlite_autoindex_users_1 | 1 | name NOCASE
CHECK (pack_qty >= 1)
CHECK (id = 1)
6
1331057236
)";
// Where the file gets case-blind unique codes and names from NOCASE columns, the server gets
// unique indexes on lower(x COLLATE "C"); "YES" in the sixth column marks the identity columns
// that take the place of the file's INTEGER primary keys.
constexpr const char* kServerLayout = R"(barcode | id | bigint | NO | - | YES | -
barcode | stock_id | bigint | NO | - | NO | -
barcode | barcode | text | NO | - | NO | -
barcode | pack_qty | bigint | NO | 1 | NO | -
company_schema | version | integer | NO | - | NO | -
setup | id | integer | NO | - | NO | -
setup | company_name | text | NO | - | NO | -
setup | data_version | text | NO | - | NO | -
setup | stock_qtydp | integer | NO | - | NO | -
setup | stock_unitdp | integer | NO | - | NO | -
setup | allow_negative_stock | integer | NO | 0 | NO | -
setup | sales_department | integer | NO | 0 | NO | -
setup | sales_nominal | text | NO | '4000'::text | NO | -
setup | sales_taxcode | integer | NO | 1 | NO | -
setup | base_currency | integer | NO | 0 | NO | -
setup | last_adjustment_in | bigint | NO | 0 | NO | -
setup | price_rule | text | NO | ''::text | NO | -
stock | id | bigint | NO | - | YES | -
stock | stock_code | text | NO | - | NO | -
stock | description | text | NO | ''::text | NO | -
stock | sales_price | double precision | NO | 0 | NO | -
stock | last_purchase_price | double precision | NO | 0 | NO | -
stock | custom_1 | text | NO | ''::text | NO | -
stock | custom_2 | text | NO | ''::text | NO | -
stock | custom_3 | text | NO | ''::text | NO | -
stock | web_publish | bigint | NO | 0 | NO | -
stock | qty_in_stock | double precision | NO | 0 | NO | -
stock_tran | id | bigint | NO | - | YES | -
stock_tran | stock_id | bigint | NO | - | NO | -
stock_tran | stock_code | text | NO | - | NO | -
stock_tran | type | integer | NO | - | NO | -
stock_tran | date | text | NO | - | NO | -
stock_tran | reference | text | NO | ''::text | NO | C
stock_tran | details | text | NO | ''::text | NO | -
stock_tran | quantity | double precision | NO | - | NO | -
stock_tran | cost_price | double precision | NO | 0 | NO | -
stock_tran | posted_by | text | NO | - | NO | -
stock_tran | posted_at | text | NO | - | NO | -
stock_tran | sales_price | double precision | YES | - | NO | -
stock_tran | prior_sales_price | double precision | YES | - | NO | -
stock_tran | prior_last_purchase_price | double precision | YES | - | NO | -
stock_tran | total_cost | double precision | YES | - | NO | -
stock_tran | posting_key | text | YES | - | NO | -
stock_tran | reversed_by | bigint | YES | - | NO | -
stock_tran | lot | text | YES | - | NO | -
stock_tran | expiry | text | YES | - | NO | -
users | id | bigint | NO | - | YES | -
users | name | text | NO | - | NO | -
users | password_hash | text | NO | - | NO | -
barcode_name | CREATE UNIQUE INDEX barcode_name ON public.barcode USING btree (lower((barcode COLLATE "C")))
barcode_pkey | CREATE UNIQUE INDEX barcode_pkey ON public.barcode USING btree (id)
barcode_stock | CREATE INDEX barcode_stock ON public.barcode USING btree (stock_id)
setup_pkey | CREATE UNIQUE INDEX setup_pkey ON public.setup USING btree (id)
stock_code | CREATE UNIQUE INDEX stock_code ON public.stock USING btree (lower((stock_code COLLATE "C")))
stock_pkey | CREATE UNIQUE INDEX stock_pkey ON public.stock USING btree (id)
stock_tran_date | CREATE INDEX stock_tran_date ON public.stock_tran USING btree (date)
stock_tran_pkey | CREATE UNIQUE INDEX stock_tran_pkey ON public.stock_tran USING btree (id)
stock_tran_posting_key | CREATE UNIQUE INDEX stock_tran_posting_key ON public.stock_tran USING btree (posting_key)
stock_tran_reference | CREATE INDEX stock_tran_reference ON public.stock_tran USING btree (reference)
stock_tran_stock | CREATE INDEX stock_tran_stock ON public.stock_tran USING btree (stock_id)
users_name | CREATE UNIQUE INDEX users_name ON public.users USING btree (lower((name COLLATE "C")))
users_pkey | CREATE UNIQUE INDEX users_pkey ON public.users USING btree (id)
barcode | barcode_pack_qty_check | CHECK ((pack_qty >= 1))
barcode | barcode_pkey | PRIMARY KEY (id)
barcode | barcode_stock_id_fkey | FOREIGN KEY (stock_id) REFERENCES stock(id)
setup | setup_id_check | CHECK ((id = 1))
setup | setup_pkey | PRIMARY KEY (id)
stock | stock_pkey | PRIMARY KEY (id)
stock_tran | stock_tran_pkey | PRIMARY KEY (id)
stock_tran | stock_tran_stock_id_fkey | FOREIGN KEY (stock_id) REFERENCES stock(id)
users | users_pkey | PRIMARY KEY (id)
6
)";

// Runs the same cases over an SQLite file and over a database of the test server, reading the
// layout from whichever one the company uses.
class CompanyLayoutTest : public CompanyTest {
  protected:
    // Opens read-only, so reading the layout cannot itself upgrade the company, as opening for
    // Write does in the second test.
    std::string Layout() {
        auto db = sdo::OpenCompany(folder_, Access::Read);
        EXPECT_TRUE(db.ok()) << (db ? "" : db.error());
        if (!db) return {};
        // db holds a pointer to the database, so it is dereferenced twice to give the readers a
        // Database reference.
        return OnServer() ? ServerLayout(**db) : FileLayout(**db);
    }
};

TEST_P(CompanyLayoutTest, ANewCompanyHasTheLayoutEveryNewCompanyHasHad) {
    // Returns when the fixture's SetUp skipped a Postgres case because no server was available.
    if (IsSkipped()) return;
    sdo::CompanyDefinition definition;
    definition.name = "Layout Ltd";
    // Made the way the company tool makes one, with only a name and no products; the layout does
    // not depend on either.
    MakeCompany(definition, {});
    // Compared as whole text, so any added, dropped or changed column, index, constraint or
    // version shows up in the failure's diff.
    EXPECT_EQ(Layout(), OnServer() ? kServerLayout : kFileLayout);
}

// The tables as the first layout had them, made from their description alone, are brought to the
// layout of a new company when the company is opened for a change.
TEST_P(CompanyLayoutTest, TheFirstLayoutIsBroughtToTheLayoutOfANewCompany) {
    // Returns when the fixture's SetUp skipped a Postgres case because no server was available.
    if (IsSkipped()) return;
    ASSERT_TRUE(std::filesystem::create_directories(folder_));
    // server_ names the fresh database the fixture made; the version-1 tables go straight into it,
    // and then the setup file pointing at that server is written so OpenCompany takes the folder
    // for a server company.
    if (OnServer()) {
        auto settings = pg::ParseServerSettings(server_);
        ASSERT_TRUE(settings.ok()) << settings.error();
        auto db = sdo::ConnectToEmptyDatabase(settings.value());
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE((*db)->Exec(sdo::layout::CreateTables(pg::PgDialect(), 1)).ok());
        ASSERT_TRUE(
            WriteWholeFile(sdo::SetupFileOf(folder_), sdo::ServerCompanyFileText(settings.value()))
                .ok());
    } else {
        // A company file is the setup file itself, so the version-1 tables are made in a new
        // SQLite file at that path.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWriteCreate);
        ASSERT_TRUE(db.ok()) << db.error();
        // The application id a new company file has is set first, so only the tables and
        // user_version differ from a new company's layout.
        const std::string first =
            "PRAGMA application_id=1331057236;" + sdo::layout::CreateTables(db::SqliteDialect(), 1);
        ASSERT_TRUE(db->Exec(first.c_str()).ok());
    }
    // The barcode table and the reversed_by column are missing from version 1, so their absence
    // shows the starting layout really is older.
    const std::string before = Layout();
    EXPECT_EQ(before.find("barcode"), std::string::npos) << before;
    EXPECT_EQ(before.find("reversed_by"), std::string::npos) << before;
    // Opening for Write brings the tables up to the new layout; Layout opens read-only afterwards
    // just to look.
    ASSERT_TRUE(sdo::OpenCompany(folder_, Access::Write).ok());
    EXPECT_EQ(Layout(), OnServer() ? kServerLayout : kFileLayout);
}

// Gives each test a Sqlite and a Postgres case.
OVRIN_ON_BOTH_BACKENDS(CompanyLayoutTest);

}  // namespace
}  // namespace ovrin::testing
