/*
 * Handles companies whose data lives on a PostgreSQL server and not in an SQLite file. The company
 * file holds only a first line and keyword=value settings naming the server, and
 * ParseServerCompanyFile reads back what ServerCompanyFileText writes. OpenServerCompany reads
 * that file, connects, and checks the layout version in company_schema, upgrading it under an
 * advisory lock when opened for writing. BuildServerCompany connects to an empty database, creates
 * the tables and set-up record inside one transaction, writes the file, and then commits. Every
 * read of the file goes through SQLite's ReadFileStart.
 */
#include "server_company.h"

#include "company_file.h"
#include "company_layout.h"
#include "company_store.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/pg/pg_database.h"

namespace ovrin::sdo {

namespace {
// Takers of this lock (for the transaction) upgrade one at a time. Its key is "OVRT" in the high
// half, as the user names' keys, with 0 in the low half, which no user id has.
constexpr const char* kUpgradeLock = "SELECT pg_advisory_xact_lock(5716847297724153856)";

// problem is a phrase that continues the sentence, such as "could not be opened: ...".
std::string Describe(const std::filesystem::path& folder, const std::string& problem) {
    return "The company data in " + folder.string() + " " + problem;
}

// Runs each layout step in turn, for example steps 4 and 5 when from is 3 and the latest is 5, and
// stops at the first failing step. When from already equals the latest, nothing runs.
Status Upgrade(db::Database& db, std::int64_t from) {
    for (auto version = from + 1; version <= kServerSchemaVersion; ++version) {
        Status step = db.Exec(layout::UpgradeTo(db.dialect(), static_cast<int>(version)));
        if (!step) return step;
    }
    return {};
}

// Looks in pg_tables first, so a database without company_schema gives 0 instead of a query error.
Result<std::int64_t> SchemaVersion(db::Database& db) {
    Result<std::int64_t> present =
        db::QueryInt(db,
                     "SELECT count(*) FROM pg_catalog.pg_tables"
                     " WHERE schemaname = current_schema() AND tablename = 'company_schema'");
    if (!present) return present;
    if (present.value() == 0) return std::int64_t{0};
    return db::QueryInt(db, "SELECT version FROM company_schema");
}
}  // namespace

// Only the first kServerFileFirstLine.size() bytes are compared; a failed read or a shorter file
// gives false.
bool IsServerCompanyFile(const std::filesystem::path& file) {
    // Through SQLite: a company file this process holds open must keep its locks.
    Result<std::string> start =
        db::sqlite::ReadFileStart(file.string(), kServerFileFirstLine.size());
    return start && start.value() == kServerFileFirstLine;
}

Result<std::string> ReadCompanySetupFile(const std::filesystem::path& file) {
    constexpr std::size_t kLongest = 64 * 1024;  // a server's file is a few lines
    // One byte more than the limit is asked for, so a file of exactly 64 KiB is taken and only a
    // longer one is refused.
    Result<std::string> text = db::sqlite::ReadFileStart(file.string(), kLongest + 1);
    if (text && text->size() > kLongest) return Error{file.string() + " is too long"};
    return text;
}

std::string ServerCompanyFileText(const pg::ServerSettings& settings) {
    // The # line written after this one is skipped when the file is parsed back.
    std::string text(kServerFileFirstLine);
    text += "\n# Where the server is and how to sign in; never a password.\n";
    for (const auto& [keyword, value] : settings.keywords)
        text += keyword + "=" + value + "\n";
    return text;
}

Result<pg::ServerSettings> ReadServerCompanyFile(const std::filesystem::path& file) {
    Result<std::string> text = ReadCompanySetupFile(file);
    if (!text) return Error{text.error()};
    return ParseServerCompanyFile(text.value(), file);
}

// Line numbers count blank and # lines too, so a message points at the line as it stands in the
// file.
Result<pg::ServerSettings> ParseServerCompanyFile(std::string_view text,
                                                  const std::filesystem::path& file) {
    pg::ServerSettings settings;
    std::size_t start = 0;
    int line_number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // When the last line has no newline, start passes the end and the loop stops.
        start = end + 1;
        ++line_number;
        // Strips a trailing \r, so a file with CRLF line ends reads the same as one with LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::size_t equals = line.find('=');
        // A line with no '=' or with an empty keyword is refused. An empty value, as in "host=",
        // is kept.
        if (equals == std::string::npos || equals == 0) {
            return Error{file.string() + ": line " + std::to_string(line_number) +
                         " is not keyword=value"};
        }
        std::string keyword = line.substr(0, equals);
        if (pg::IsSecretKeyword(keyword)) {
            return Error{file.string() + " holds a password; keep it in a password file instead"};
        }
        if (Status plain = pg::CheckPlainDatabaseName(keyword, line.substr(equals + 1)); !plain) {
            return Error{file.string() + ": " + plain.error()};
        }
        settings.keywords.emplace_back(keyword, line.substr(equals + 1));
    }
    // At least one dbname with a value must be present, or the file is refused.
    if (settings.Get("dbname").empty()) return Error{file.string() + " names no dbname"};
    return settings;
}

Result<std::unique_ptr<db::Database>> OpenServerCompany(const std::filesystem::path& folder,
                                                        bool read_only) {
    Result<pg::ServerSettings> settings = ReadServerCompanyFile(SetupFileOf(folder));
    if (!settings) return Error{Describe(folder, "could not be opened: " + settings.error())};
    Result<std::unique_ptr<pg::PgDatabase>> opened = pg::PgDatabase::Open(settings.value());
    if (!opened) {
        return Error{Describe(folder, "could not be opened: " + opened.error()),
                     opened.error_code()};
    }
    std::unique_ptr<db::Database> db = std::move(opened.value());
    // SchemaVersion's 0 here means the server holds no company tables.
    Result<std::int64_t> version = SchemaVersion(*db);
    if (!version) return Error{Describe(folder, "could not be read: " + version.error())};
    std::string where = " (" + settings->Describe() + ")";
    if (version.value() == 0) return Error{Describe(folder, "is not on its server" + where)};
    if (version.value() > kServerSchemaVersion) {
        return Error{Describe(folder, "was written by a newer version of this program")};
    }
    // A read-only open of an older layout goes on without upgrading it.
    if (version.value() < kServerSchemaVersion && !read_only) {
        Result<db::Transaction> transaction = db::Transaction::Begin(*db);
        // Each step runs only when the one before it succeeded, and its error is carried to the
        // single check below. The advisory lock is held until the transaction ends.
        Status upgraded = transaction ? db->Exec(kUpgradeLock) : Error{transaction.error()};
        // Another program may have upgraded it while this one waited for the lock.
        Result<std::int64_t> now = upgraded ? SchemaVersion(*db) : Error{upgraded.error()};
        if (now) upgraded = Upgrade(*db, now.value());
        if (!now) upgraded = Error{now.error()};
        if (upgraded) upgraded = transaction->Commit();
        if (!upgraded) return Error{Describe(folder, "could not be upgraded: " + upgraded.error())};
    }
    return db;
}

Result<std::unique_ptr<db::Database>> ConnectToEmptyDatabase(const pg::ServerSettings& settings) {
    Result<std::unique_ptr<pg::PgDatabase>> opened = pg::PgDatabase::Open(settings);
    if (!opened) return Error{opened.error()};
    std::unique_ptr<db::Database> db = std::move(opened.value());
    // Any table in the current schema refuses the database, not only company tables.
    Result<std::int64_t> tables = db::QueryInt(
        *db, "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    if (!tables) return Error{tables.error()};
    if (tables.value() != 0) {
        return Error{"The database (" + settings.Describe() +
                     ") already holds data; a company needs an empty database"};
    }
    return db;
}

Status CreateServerTables(db::Database& db) {
    return db.Exec(layout::CreateTables(db.dialect()));
}

// Runs in this order: the settings are parsed, the database is checked empty, the transaction
// begins, then the tables and set-up record, the file, and the commit.
Status BuildServerCompany(const std::filesystem::path& folder,
                          const CompanyDefinition& definition) {
    Result<pg::ServerSettings> settings = pg::ParseServerSettings(definition.server);
    if (!settings) return Error{settings.error()};
    Result<std::unique_ptr<db::Database>> db = ConnectToEmptyDatabase(settings.value());
    if (!db) return Error{"Could not create the company: " + db.error()};
    Result<db::Transaction> transaction = db::Transaction::Begin(**db);
    if (!transaction) return Error{"Could not create the company: " + transaction.error()};
    Status steps = CreateServerTables(**db);
    if (steps) steps = WriteCompanySetup(**db, definition);
    if (!steps) return Error{"Could not create the company: " + steps.error()};
    // The file goes in place before the commit: if the commit fails it is taken away again, and
    // if writing it fails the tables are rolled back.
    Status written = WriteWholeFile(SetupFileOf(folder), ServerCompanyFileText(settings.value()),
                                    kSharedFileMode);
    if (!written) return Error{"Could not create " + folder.string() + ": " + written.error()};
    Status committed = transaction->Commit();
    if (!committed) {
        // A failure to remove the file is ignored, so the message reports the commit's error.
        std::error_code ignored;
        std::filesystem::remove(SetupFileOf(folder), ignored);
        return Error{"Could not create the company: " + committed.error()};
    }
    return {};
}

}  // namespace ovrin::sdo
