/*
 * Stores one user's settings, addressed by app, section and name, in a single SQLite table in
 * write-ahead-log mode. Open retries OpenOnce, which creates the file readable by its owner only,
 * turns on durable WAL, creates the table and checks the user_version mark. Each public call first
 * validates its names with CheckNames, then goes through Read and Write, which store "(default)"
 * under the empty name. Update wraps Read and Write in one transaction so the read, change and
 * write happen together. The NOCASE columns make names match regardless of case.
 */
#include "settings_store.h"

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/base/app_paths.h"
#include "platform/base/whole_file.h"

namespace ovrin::registry {

namespace {
// Milliseconds handed to UseDurableWal.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;

// key is null for calls that address a whole section; names are checked in the order app, section,
// key, and the first empty one gives the error.
std::optional<Error> CheckNames(const std::string& app, const std::string& section,
                                const std::string* key) {
    if (app.empty()) return Error{kAppNameEmpty};
    if (section.empty()) return Error{kSectionEmpty};
    if (key && key->empty()) return Error{kKeyEmpty};
    return std::nullopt;
}

// "(default)" addresses the unnamed value, which the file keeps under the empty name.
std::string StoredName(const std::string& key) {
    return key == kDefaultValueName ? "" : key;
}

Error WithDetail(const char* message, const std::string& detail) {
    return Error{std::string(message) + ": " + detail};
}
}  // namespace

Result<SettingsStore> SettingsStore::Open(const std::filesystem::path& file) {
    // Two programs starting at once may both be making a new store: the one that finds the other
    // half-way through switching it to its log tries again a moment later.
    constexpr int kAttempts = 20;
    // Up to 20 tries, 25 ms apart, so about half a second of sleeping at most; the last try's
    // error is returned.
    for (int attempt = 1;; ++attempt) {
        Result<SettingsStore> store = OpenOnce(file);
        // Every failure is retried, not only the race described above.
        if (store || attempt == kAttempts) return store;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

Result<SettingsStore> SettingsStore::OpenOnce(const std::filesystem::path& file) {
    (void)MakeFolders(file.parent_path(), 0700);  // a failure shows when the file is opened
    // The store is one user's: a new one is readable by its owner only, and SQLite gives its log
    // files the same mode. An existing file keeps the mode it has.
    int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    Result<db::sqlite::Connection> db =
        db::sqlite::Connection::Open(file.string(), db::sqlite::Connection::Mode::ReadWriteCreate);
    if (!db) return WithDetail(kCouldNotCreateSection, db.error());
    Status wal = db->UseDurableWal(kBusyTimeoutMs);
    if (!wal) return WithDetail(kCouldNotCreateSection, file.string() + ": " + wal.error());
    // The data column has no type, so it can hold any SQLite value, which is why readers check
    // ColumnIsText. With NOCASE, "App" and "app" name the same row.
    Status schema = db->Exec(
        "CREATE TABLE IF NOT EXISTS setting("
        " app TEXT NOT NULL COLLATE NOCASE,"
        " section TEXT NOT NULL COLLATE NOCASE,"
        " name TEXT NOT NULL COLLATE NOCASE,"
        " data,"
        " PRIMARY KEY (app, section, name)) WITHOUT ROWID");
    if (!schema) return WithDetail(kCouldNotCreateSection, file.string() + ": " + schema.error());
    Result<db::sqlite::Statement> version = db->Prepare("PRAGMA user_version");
    if (!version) return WithDetail(kCouldNotOpenSection, version.error());
    Result<bool> row = version->Step();
    if (!row) return WithDetail(kCouldNotOpenSection, row.error());
    // 0 is the mark of a store that has never been marked, a new one included.
    if (version->ColumnInt(0) == 0) {
        version = db::sqlite::Statement();
        // Unmarked, the store is simply marked again on its next open.
        (void)db->Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    } else if (version->ColumnInt(0) > kSchemaVersion) {
        return WithDetail(kCouldNotOpenSection,
                          file.string() + " was written by a newer version of this program");
    }
    return SettingsStore(std::move(db.value()), file);
}

Result<SettingsStore> SettingsStore::OpenForUser() {
    return Open(AppPaths::FromEnvironment().config / "settings.db");
}

Result<std::optional<std::string>> SettingsStore::Read(const std::string& app,
                                                       const std::string& section,
                                                       const std::string& key) {
    Result<db::sqlite::Statement> query =
        db_.Prepare("SELECT data FROM setting WHERE app = ?1 AND section = ?2 AND name = ?3");
    if (!query) return WithDetail(kCouldNotOpenSection, query.error());
    query->Bind(1, app).Bind(2, section).Bind(3, StoredName(key));
    Result<bool> row = query->Step();
    if (!row) return WithDetail(kCouldNotOpenSection, row.error());
    // No row gives an empty optional, which is kept apart from a stored empty string.
    if (!row.value()) return std::optional<std::string>();
    // A value that is not text is refused with kNotAString rather than converted.
    if (!query->ColumnIsText(0)) return Error{kNotAString};
    return std::optional<std::string>(std::string(query->ColumnText(0)));
}

Status SettingsStore::Write(const std::string& app, const std::string& section,
                            const std::string& key, const std::string& value) {
    // On a conflict only data changes, so a row keeps the case its names were first saved with:
    // Save("App", ...) after Save("app", ...) updates the "app" row.
    Result<db::sqlite::Statement> upsert = db_.Prepare(
        "INSERT INTO setting(app, section, name, data) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(app, section, name) DO UPDATE SET data = excluded.data");
    if (!upsert) return WithDetail(kCouldNotSetValue, upsert.error());
    upsert->Bind(1, app).Bind(2, section).Bind(3, StoredName(key)).Bind(4, value);
    Status done = upsert->Run();
    if (!done) return WithDetail(kCouldNotSetValue, done.error());
    return {};
}

Result<std::string> SettingsStore::Get(const std::string& app, const std::string& section,
                                       const std::string& key, const std::string& default_value) {
    // Empty names are refused before the database is touched.
    if (auto bad = CheckNames(app, section, &key)) return *bad;
    Result<std::optional<std::string>> value = Read(app, section, key);
    if (!value) return Error{value.error()};
    // Only a missing row gives default_value; a stored "" comes back as "".
    return value.value() ? *value.value() : default_value;
}

Status SettingsStore::Save(const std::string& app, const std::string& section,
                           const std::string& key, const std::string& value) {
    if (auto bad = CheckNames(app, section, &key)) return *bad;
    return Write(app, section, key, value);
}

Status SettingsStore::SaveWithoutWaiting(const std::string& app, const std::string& section,
                                         const std::string& key, const std::string& value) {
    if (auto bad = CheckNames(app, section, &key)) return *bad;
    // In write-ahead-log mode NORMAL still commits atomically; it only leaves the flush to the
    // disk for later.
    if (Status normal = db_.Exec("PRAGMA synchronous=NORMAL"); !normal) {
        return WithDetail(kCouldNotSetValue, normal.error());
    }
    Status written = Write(app, section, key, value);
    // FULL is restored even when Write failed, so later writes on this connection stay fully
    // synced; the write's own error is reported ahead of a failure to restore.
    Status full = db_.Exec("PRAGMA synchronous=FULL");
    if (!written) return written;
    if (!full) return WithDetail(kCouldNotSetValue, full.error());
    return {};
}

Status SettingsStore::Delete(const std::string& app, const std::string& section,
                             const std::string& key) {
    // Deleting a row that does not exist succeeds.
    if (auto bad = CheckNames(app, section, &key)) return *bad;
    Result<db::sqlite::Statement> remove =
        db_.Prepare("DELETE FROM setting WHERE app = ?1 AND section = ?2 AND name = ?3");
    if (!remove) return WithDetail(kCouldNotSetValue, remove.error());
    remove->Bind(1, app).Bind(2, section).Bind(3, StoredName(key));
    Status done = remove->Run();
    if (!done) return WithDetail(kCouldNotSetValue, done.error());
    return {};
}

Result<std::vector<std::pair<std::string, std::string>>> SettingsStore::GetAll(
    const std::string& app, const std::string& section) {
    if (auto bad = CheckNames(app, section, nullptr)) return *bad;
    Result<db::sqlite::Statement> query =
        db_.Prepare("SELECT name, data FROM setting WHERE app = ?1 AND section = ?2 ORDER BY name");
    if (!query) return WithDetail(kCouldNotOpenSection, query.error());
    query->Bind(1, app).Bind(2, section);
    std::vector<std::pair<std::string, std::string>> values;
    for (;;) {
        Result<bool> row = query->Step();
        if (!row) return WithDetail(kCouldNotOpenSection, row.error());
        if (!row.value()) break;
        // A single value that is not text fails the whole list.
        if (!query->ColumnIsText(1)) return Error{kNotAString};
        std::string name(query->ColumnText(0));
        // The empty stored name is given back as kDefaultValueName, the reverse of what StoredName
        // does.
        values.emplace_back(name.empty() ? kDefaultValueName : name,
                            std::string(query->ColumnText(1)));
    }
    return values;
}

Result<std::string> SettingsStore::Update(
    const std::string& app, const std::string& section, const std::string& key,
    const std::function<std::string(const std::optional<std::string>&)>& change) {
    if (auto bad = CheckNames(app, section, &key)) return *bad;
    // Every return before Commit leaves the transaction uncommitted.
    Result<db::sqlite::Transaction> transaction = db::sqlite::Transaction::Begin(db_);
    if (!transaction) return WithDetail(kCouldNotSetValue, transaction.error());
    Result<std::optional<std::string>> current = Read(app, section, key);
    if (!current) return Error{current.error()};
    // change gets an empty optional when the setting is absent, and whatever it returns is
    // written, even an unchanged value.
    std::string next = change(current.value());
    Status written = Write(app, section, key, next);
    if (!written) return Error{written.error()};
    Status committed = transaction->Commit();
    if (!committed) return WithDetail(kCouldNotSetValue, committed.error());
    // The value just written, so the caller does not have to read it back.
    return next;
}

}  // namespace ovrin::registry
